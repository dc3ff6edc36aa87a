#pragma once

#include "platform/dialog_seams.h"

#include <QDialog>
#include <QMessageBox>
#include <QString>

#include <vector>

namespace vexa::test {

/// Answers every modal dialog with `answer` without showing it, and remembers how often it was
/// asked and the texts of the message boxes.
class AnsweringRunner : public DialogRunner {
public:
    explicit AnsweringRunner(int answer)
        : answer(answer)
    {
    }
    int run(QDialog& dialog) override
    {
        ++asked;
        if (auto* box = qobject_cast<QMessageBox*>(&dialog))
            messages.push_back(box->text());
        return answer;
    }

    int answer;
    int asked = 0;
    std::vector<QString> messages;
};

} // namespace vexa::test
