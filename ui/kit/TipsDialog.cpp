/*
 * Shows numbered pictures for one screen type, with the page count taken from a table. Each way of
 * turning a page, by button or by radio button, ends in showPage(), which limits the number,
 * resets the controls, loads the picture and then has the buttons restyled. The type must be set
 * before the first showPage(), because both the limit and the picture's name depend on it.
 */
#include "TipsDialog.h"
#include "ui_TipsDialog.h"

#include "KDFramelessWindow.h"
#include "KDTitleBar.h"

#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QWindow>

namespace {

// For the button that leads nowhere on the current page; it differs from whiteTextStyle() in the
// text colour only.
const QString &greyTextStyle()
{
    static const QString text = QStringLiteral(
        "QPushButton:disabled{background-color: rgb(243, 243, 243);}"
        "QPushButton{background-color: rgb(254, 117, 0);}QPushButton{color: rgb(84, 84, 84);}");
    return text;
}

const QString &whiteTextStyle()
{
    static const QString text = QStringLiteral(
        "QPushButton:disabled{background-color: rgb(243, 243, 243);}"
        "QPushButton{background-color: rgb(254, 117, 0);}QPushButton{color: white;}");
    return text;
}

// The entries stand in the order of ScreenType, whose value is the index, so a new screen needs
// its entry at the same position.
struct TipsPictures
{
    const char *baseName;
    int pages;
};

// By screen type.
constexpr TipsPictures kPictures[] = {
    {"Tableau_de_bord", 2}, {"Activite", 2},   {"Parametre", 3},
    {"Filtres", 2},         {"Categories", 2}, {"Sites", 2},
};
constexpr int kTypes = sizeof(kPictures) / sizeof(kPictures[0]);

} // namespace

TipsDialog::TipsDialog(QWidget *parent)
    : QDialog(parent), ui(new Ui::TipsDialog), screenType(Home), currentPage(0)
{
    ui->setupUi(this);
    setWindowFlags(KD::FramelessDialog);
    // The pictures have one size: the window neither resizes nor maximizes.
    setFixedSize(size());
    setStyleButton();
    ui->btIgnore->setStyleSheet(QStringLiteral("color: rgb(254, 117, 0)"));
    ui->btIgnore->setCursor(Qt::PointingHandCursor);
    ui->frameTitle->attachTo(this);
    // The title bar's close button reaches the dialog through `closed` only.
    connect(ui->frameTitle, &KDTitleBar::closed, this, &QDialog::close);
}

TipsDialog::~TipsDialog()
{
    delete ui;
}

void TipsDialog::setScreenType(int type)
{
    screenType = type;
}

int TipsDialog::pageCount() const
{
    // A type outside the table has 0 pages, which also keeps showPage() from reading past the
    // table's end.
    return screenType >= 0 && screenType < kTypes ? kPictures[screenType].pages : 0;
}

void TipsDialog::showFresh(TipsDialog *&dialog, int type, QWidget *screen)
{
    // The caller's pointer must be null or point to a live dialog. The new dialog gets no parent,
    // so whoever holds the pointer has to delete it.
    delete dialog;
    dialog = new TipsDialog();
    dialog->setScreenType(type);
    dialog->showPage(1);
    if (screen) {
        // Tied before the window is mapped, when the window manager reads it.
        dialog->create();
        // The handle exists only once create() has made the native window.
        if (QWindow *handle = dialog->windowHandle())
            handle->setTransientParent(screen->window()->windowHandle());
    }
    dialog->show();
}

void TipsDialog::showPage(int page)
{
    // For Home, with 2 pages, a request for page 3 becomes 2 and one for page 0 becomes 1.
    const int pages = pageCount();
    // Only the type's own pages exist; past its last, Next would run on into
    // pictures that are not there.
    if (pages > 0)
        page = qBound(1, page, pages);

    // Everything is enabled and shown first, since the steps below only disable or hide what the
    // page does not need.
    ui->btPrevious->setEnabled(true);
    ui->btNext->setEnabled(true);
    ui->radioButton->show();
    ui->radioButton_2->show();
    ui->radioButton_3->show();

    if (page == 1) {
        // setChecked() does not emit clicked(), so the radio button's slot does not call back into
        // this method.
        ui->radioButton->setChecked(true);
        ui->btPrevious->setEnabled(false);
    } else if (page == 2) {
        ui->radioButton_2->setChecked(true);
    } else if (page == 3) {
        ui->radioButton_3->setChecked(true);
    }

    QPixmap picture;
    if (pages > 0) {
        // Page 1 of Home gives ":/images/Tableau_de_bord1qv.png".
        picture
            = QPixmap(QStringLiteral(":/images/") + QLatin1String(kPictures[screenType].baseName)
                      + QString::number(page) + QStringLiteral("qv.png"));
    }
    if (page == pages)
        ui->btNext->setEnabled(false);
    if (pages == 2)
        ui->radioButton_3->hide();

    ui->lbl_image->setPixmap(picture);
    // Stored before the restyling, which reads it.
    currentPage = page;
    setStyleButton();
}

void TipsDialog::setStyleButton()
{
    // Must agree with the table: Account is its one entry with three pages, so on page 2 Next
    // still leads on for Account and is at its end for the others.
    const bool threePages = screenType == Account;
    if (currentPage == 1) {
        ui->btPrevious->setStyleSheet(greyTextStyle());
        ui->btNext->setStyleSheet(whiteTextStyle());
    } else if (currentPage == 2) {
        ui->btPrevious->setStyleSheet(whiteTextStyle());
        ui->btNext->setStyleSheet(threePages ? whiteTextStyle() : greyTextStyle());
    } else if (currentPage == 3 && threePages) {
        ui->btPrevious->setStyleSheet(whiteTextStyle());
        ui->btNext->setStyleSheet(greyTextStyle());
    }
    ui->btIgnore->setStyleSheet(whiteTextStyle());
    ui->btNext->setCursor(Qt::PointingHandCursor);
    ui->btPrevious->setCursor(Qt::PointingHandCursor);
}

void TipsDialog::on_btPrevious_clicked()
{
    showPage(currentPage - 1);
}

void TipsDialog::on_btNext_clicked()
{
    showPage(currentPage + 1);
}

void TipsDialog::on_radioButton_clicked()
{
    showPage(1);
}

void TipsDialog::on_radioButton_2_clicked()
{
    showPage(2);
}

void TipsDialog::on_radioButton_3_clicked()
{
    showPage(3);
}

void TipsDialog::on_btIgnore_clicked()
{
    close();
}
