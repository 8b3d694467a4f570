// The program's question and information dialog: a small frameless window
// with the program's title bar, one message and one button (information,
// type 0) or two (a yes/no question, type 2). Callers run it with exec() and
// read the public result afterwards.
//
// The box belongs to a window: the one it is placed over, else its parent's,
// else the window active when it opens. It is that window's transient, so a
// window manager keeps it above that window and never lets it sink under it.
#pragma once

#include <QDialog>
#include <QPointer>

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
    // The box opens centred on `over` (a window, or a part of one), as it
    // stands when the box opens, and belongs to its window.
    void placeOver(QWidget *over);

    int exec() override;

    // The program's quit question (the common "ids_quitQuestion" when `text`
    // is empty) as a yes/no box centred on `area`; true only for Yes.
    static bool askQuit(const QString &text, const QRect &area);

    Result result;

private slots:
    void on_pushButtonYes_clicked();
    void on_pushButtonNo_clicked();
    void on_pushButtonCancel_clicked();
    // The title bar's close. Not named after its button: connected by name
    // as well, it would run twice per click.
    void titleBarClosed();

protected:
    // Return and Enter answer the focused button; elsewhere the default one.
    void keyPressEvent(QKeyEvent *event) override;

private:
    void updateLayout();
    void tieToOwner();

    Ui::KDMessageBox *ui;
    int type;
    QString yesText;
    QString noText;
    QString cancelText;
    QString okText;
    QPointer<QWidget> over;
};
