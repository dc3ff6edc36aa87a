#include "system/log_categories.h"

namespace vexa {

Q_LOGGING_CATEGORY(lcStore, "vexa.store", QtWarningMsg)
Q_LOGGING_CATEGORY(lcSkin, "vexa.skin", QtWarningMsg)
Q_LOGGING_CATEGORY(lcDesktop, "vexa.desktop", QtInfoMsg)

} // namespace vexa
