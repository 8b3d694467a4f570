// The recovery page on which the parent types a code e-mailed by the web
// service. Every showing makes and sends a new code and forgets the one
// before; the code lives in memory only and is never logged. The code takes
// a few wrong tries and expires (KDMailedCodeCheck.h); then only a new showing,
// that is a new mail, gives a code that can be typed.
#pragma once

#include <QString>
#include <QWidget>

namespace Ui {
class KDFPMailCode;
}

namespace KD {
namespace FP {

class MailCode : public QWidget
{
    Q_OBJECT

public:
    explicit MailCode(QWidget *parent = nullptr);
    ~MailCode() override;

    // The typed code, as typed, equals the code last sent; never true while
    // no code was sent successfully. Every call is a try: a code whose tries
    // are used up, or too old, accepts nothing and the field is disabled.
    bool isValidCode();
    void showCodeError(bool shown);
    void clearCode();
    // True while a code request waits for the web service.
    bool isRequesting() const;

signals:
    void characterInput(bool hasText);

public slots:
    void userInputText(const QString &text);

protected:
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void requestCode();
    void clearError();

    Ui::KDFPMailCode *ui;
    QString email;
    QString descriptionTemplate;
    bool requesting = false;
};

} // namespace FP
} // namespace KD
