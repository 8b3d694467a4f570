// The recovery page on which the parent answers the secret question. The
// answer is checked here, against the hashes the service keeps for it; the
// answer itself never leaves the page and is never logged. After a few wrong
// answers every try waits (KDGuessLimits.h): the field is disabled, and Next
// with it, until the wait has run out.
#pragma once

#include <QString>
#include <QTimer>
#include <QWidget>
#include <string>

class QLabel;
namespace Ui {
class KDFPSecretQuestion;
}

namespace KD {
namespace FP {

class SecretQuestion : public QWidget
{
    Q_OBJECT

public:
    explicit SecretQuestion(QWidget *parent = nullptr);
    ~SecretQuestion() override;

    bool isValidAnswer() const;
    // Shows or hides the field's error by the verdict and returns it. A try
    // while the page waits is refused without a look at the answer.
    bool checkAnswer();
    // True while the next try has to wait.
    bool isWaiting() const;
    void clearAnswer();

    // The stored forms: hex SHA-256 of the answer's UTF-16LE units and NUL;
    // else Base64 SHA-1 of the same bytes followed by the Base64-decoded salt.
    // With a SHA-256 form present the older pair is not consulted.
    static bool answerMatches(const QString &answer, const std::u16string &hash256,
                              const std::u16string &hash, const std::u16string &salt);
    // The question cut to the label's width with "..." at its end.
    static QString elideQuestion(const QString &question, const QLabel *label);

signals:
    void answerChanged(bool hasText);

protected:
    void showEvent(QShowEvent *event) override;

private slots:
    void onAnswerEdited(const QString &text);

private:
    // Disables the field while a wait runs and enables it when it is over,
    // looking at the clock again until then.
    void followWait();
    bool hasAnswer() const;

    Ui::KDFPSecretQuestion *ui;
    QTimer waitTimer;
    bool waitShown = false;
};

} // namespace FP
} // namespace KD
