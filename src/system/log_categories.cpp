#include "system/log_categories.h"

namespace vexa {

Q_LOGGING_CATEGORY(lcStore, "vexa.store", QtWarningMsg)
Q_LOGGING_CATEGORY(lcSkin, "vexa.skin", QtWarningMsg)
Q_LOGGING_CATEGORY(lcDesktop, "vexa.desktop", QtInfoMsg)
Q_LOGGING_CATEGORY(lcLink, "vexa.link", QtWarningMsg)
Q_LOGGING_CATEGORY(lcServiceControl, "vexa.service", QtWarningMsg)

} // namespace vexa
