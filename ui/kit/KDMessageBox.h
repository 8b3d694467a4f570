// The program's question and information dialog: a small frameless window
// with the program's title bar, one message and one button (information,
// type 0) or two (a yes/no question, type 2). Callers run it with exec() and
// read the public result afterwards.
#pragma once

#include <QDialog>

namespace Ui {
class KDMessageBox;
}

class KDMessageBox : public QDialog
{
    Q_OBJECT

public:
    enum Result : int { Yes = 1, No = -1, Cancel = 0 };

    explicit KDMessageBox(QWidget *parent = nullptr);
    ~KDMessageBox() override;

    // The first "[b]", "[bb]", "[p]" and "[sp]" become rich-text markup.
    void setMessage(const QString &text);
    // An empty caption keeps the button's current caption.
    void setType(int type, const QString &okText, const QString &cancelText, const QString &noText,
                 const QString &yesText);

    Result result;

private slots:
    void on_pushButtonYes_clicked();
    void on_pushButtonNo_clicked();
    void on_pushButtonCancel_clicked();
    // The title bar's close. Not named after its button: connected by name
    // as well, it would run twice per click.
    void titleBarClosed();

private:
    void updateLayout();

    Ui::KDMessageBox *ui;
    int type;
    QString yesText;
    QString noText;
    QString cancelText;
    QString okText;
};
