// The recovery page on which the parent answers the secret question. The
// answer is checked against the hashes the service keeps for it
// (KDAnswerCheck.h); it is never sent or logged. After a few wrong answers
// every try waits (KDAnswerThrottle.h): the field is disabled, and Next with
// it, until the wait has run out.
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
