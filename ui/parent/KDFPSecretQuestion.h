// The recovery page on which the parent answers the secret question. The
// answer is checked here, against the hashes the service keeps for it; the
// answer itself never leaves the page and is never logged.
#pragma once

#include <QString>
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
    // Shows or hides the field's error by the verdict and returns it.
    bool checkAnswer();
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
    Ui::KDFPSecretQuestion *ui;
};

} // namespace FP
} // namespace KD
