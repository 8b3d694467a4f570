// Shows the interface kit's widgets side by side, with the shipped texts and
// images, so that their look can be judged in one place. The widgets are on
// three pages: dialogs and buttons; setting widgets and rows; the help
// slideshow.
//
//   kitgallery                          opens the window on page 1
//   kitgallery --page 2                 opens it on page 2 (1 to 3)
//   kitgallery --page 2 --save out.png  saves a picture of that page and exits
#include "CPopup.h"
#include "KDButtonToggle.h"
#include "KDCategoryGroup.h"
#include "KDComboBoxQuota.h"
#include "KDCustomComboBox.h"
#include "KDHomeFrame.h"
#include "KDLabel.h"
#include "KDLabelClick.h"
#include "KDLabelImage.h"
#include "KDLanguage.h"
#include "KDLineEdit.h"
#include "KDListWidgetItem.h"
#include "KDMessageBox.h"
#include "KDNotificationPopUp.h"
#include "KDPlanningItem.h"
#include "KDPushButton.h"
#include "KDScreenProgress.h"
#include "KDTitleBar.h"
#include "KDURLLine.h"
#include "KdToolRoot.h"
#include "TabButton.h"
#include "TipsDialog.h"

#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>
#include <utility>
#include <vector>

// Stands outside the unnamed namespace below because Q_INIT_RESOURCE declares the resource's init
// function where it is used. Inside a namespace that declaration would name a different function
// and the link would fail.
static void registerResources()
{
    Q_INIT_RESOURCE(tutelio);
}

namespace {

// Only a position is set, so the label takes its size from its text when it is shown. The parent
// owns it, and callers are free to drop the returned pointer.
QLabel *caption(QWidget *parent, const QString &text, int x, int y)
{
    auto *label = new QLabel(text, parent);
    label->setStyleSheet(QStringLiteral("color: rgb(70,70,70); font: bold 9pt Arial;"));
    label->move(x, y);
    return label;
}

// A top-level widget of the kit shown inside the gallery instead of as a
// window of its own.
void embed(QWidget *widget, QWidget *parent, int x, int y)
{
    // Passing Qt::Widget replaces the window flags, which turns a dialog into a plain child.
    // Changing the parent also hides a widget, hence the show() at the end, and the move has to
    // follow because its coordinates are now relative to the new parent.
    widget->setParent(parent, Qt::Widget);
    widget->move(x, y);
    widget->show();
}

QWidget *newPage()
{
    // Created without a parent: main() adds the page to the tab widget, which then owns it and,
    // through it, the widgets placed on it.
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("galleryPage"));
    // The object name in the selector keeps the grey on the page itself. Bare declarations would
    // be inherited by the kit's widgets and change the look this tool is meant to show.
    page->setStyleSheet(QStringLiteral("QWidget#galleryPage{background-color: rgb(237,237,237);}"));
    return page;
}

// Dialogs and buttons.
QWidget *firstPage()
{
    QWidget *page = newPage();
    // There is no layout: children sit at fixed coordinates, and main() reads this size to choose
    // the window's. A widget added further right or down needs a larger page.
    page->resize(1090, 660);

    // Title bars: the large one of screens and the compact one of pop-ups.
    caption(page, QStringLiteral("KDTitleBar"), 20, 12);
    auto *large = new KDTitleBar(page);
    large->setStyleSheet(
        QStringLiteral("background-color: rgb(245, 245, 245);\ncolor: rgb(0, 0, 0);"));
    large->setFrameShape(QFrame::StyledPanel);
    large->setFrameShadow(QFrame::Raised);
    large->move(20, 32);
    large->setWidth(600);
    large->setTitle(QStringLiteral("Tutelio"));
    auto *small = new KDTitleBar(page);
    small->setStyleSheet(large->styleSheet());
    small->setFrameShape(QFrame::StyledPanel);
    small->setFrameShadow(QFrame::Raised);
    small->move(660, 32);
    small->setWidth(278);
    small->setSmallLayout();

    // Push buttons: the message box's image buttons and a plain one.
    caption(page, QStringLiteral("KDPushButton"), 20, 86);
    // Each pair is an image name without its folder and extension, then the button's text in
    // UTF-8.
    const char *styles[][2] = {{"Button_OK_Static", "Oui"},
                               {"Button_OK_Click", "Oui (pressé)"},
                               {"Button_CANCEL_Static", "Annuler"},
                               {"Button_CANCEL_Click", "Annuler (pressé)"}};
    int x = 20;
    for (const auto &style : styles) {
        auto *button = new KDPushButton(page);
        button->setObjectName(QStringLiteral("galleryButton"));
        button->setFont(QFont(QStringLiteral("Arial"), 10));
        // The first pair gives url(:/images/Button_OK_Static.png). The four buttons can share one
        // object name because each carries its own sheet.
        button->setStyleSheet(QStringLiteral("QPushButton#galleryButton{color:rgb(255,255,255);"
                                             "background-image:url(:/images/")
                              + QLatin1String(style[0]) + QStringLiteral(".png)}"));
        button->setText(QString::fromUtf8(style[1]));
        button->setGeometry(x, 106, 130, 30);
        // A step of 145 leaves 15 pixels between buttons 130 wide. After four of them x is 600,
        // where the plain button goes.
        x += 145;
    }
    auto *plain = new KDPushButton(page);
    plain->setText(QStringLiteral("Bouton simple"));
    plain->setGeometry(x, 106, 130, 30);

    // Quota boxes, one per day as the planning pages show them.
    caption(page, QStringLiteral("KDComboBoxQuota"), 20, 154);
    const char *days[] = {"Lundi", "Mardi", "Mercredi", "Jeudi", "Vendredi", "Samedi", "Dimanche"};
    for (int day = 0; day < 7; ++day) {
        auto *label = new QLabel(QString::fromUtf8(days[day]), page);
        label->setFont(QFont(QStringLiteral("Arial"), 9));
        label->setGeometry(20 + day * 135, 174, 120, 16);
        auto *combo = new KDComboBoxQuota(page);
        combo->setGeometry(20 + day * 135, 192, 120, 24);
        // Weekdays get 1 to 5. Saturday (day 5) gets 24 - 1 * 10 = 14 and Sunday (day 6) gets 24 -
        // 0 = 24, so small, two-digit and large values are all on view.
        combo->setQuota(static_cast<uint8_t>(day < 5 ? day + 1 : 24 - (6 - day) * 10));
    }

    // Message boxes: information and question.
    caption(page, QStringLiteral("KDMessageBox (type 0 and type 2)"), 20, 236);
    auto *info = new KDMessageBox();
    info->setMessage(QStringLiteral(
        "Le service n'est pas prêt. Veuillez redémarrer l'application ou l'ordinateur !"));
    info->setType(0, QString(), QString(), QString(), QString());
    embed(info, page, 20, 256);
    auto *question = new KDMessageBox();
    question->setMessage(
        QStringLiteral("[b]Attention[bb][p]Souhaitez-vous enregistrer les modifications ?"));
    question->setType(2, QString(), QString(), QStringLiteral("Annuler les modifications"),
                      QString());
    embed(question, page, 390, 256);

    // The notification pop-up with two messages and the welcome link.
    caption(page, QStringLiteral("KDNotificationPopUp"), 760, 236);
    auto *popUp = new KDNotificationPopUp();
    // The pop-up is filled while it is still a window of its own. embed() comes last, so its
    // position on the page replaces any the pop-up had before.
    popUp->showPopUp(u"La protection est activée", false,
                     u"Temps de surf restant : 30 minutes pour Léa, pensez à enregistrer");
    embed(popUp, page, 760, 256);
    auto *welcome = new KDNotificationPopUp();
    welcome->showPopUp(std::u16string(), true);
    caption(page, QStringLiteral("KDNotificationPopUp (accueil)"), 760, 436);
    embed(welcome, page, 760, 456);

    caption(page, QStringLiteral("KDNotificationPopUp (mise à jour)"), 20, 476);
    auto *update = new KDNotificationPopUp();
    update->showPopUpNewVersion(true, u"https://www.tutelio.fr/changelog.html");
    embed(update, page, 20, 496);
    return page;
}

// A round picture with an initial, as the home screen shows a profile.
QString makeAvatar(const QTemporaryDir &dir, const QString &initial, const QColor &color)
{
    // A new pixmap has undefined content, so it is filled before the disc is drawn. The disc is 66
    // pixels wide in a 70 pixel square, which leaves a two pixel margin for its smoothed edge.
    QPixmap avatar(70, 70);
    avatar.fill(Qt::black);
    QPainter painter(&avatar);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(color);
    painter.setPen(Qt::NoPen);
    painter.drawEllipse(2, 2, 66, 66);
    painter.setPen(Qt::white);
    painter.setFont(QFont(QStringLiteral("Arial"), 26, QFont::Bold));
    painter.drawText(avatar.rect(), Qt::AlignCenter, initial);
    // Painting has to be finished before the pixmap is saved; otherwise the painter would stay
    // active on it until the function returns.
    painter.end();
    // The initial is also the file name, so two profiles with the same initial would share one
    // picture, the later one overwriting the earlier. The file lasts as long as the caller's
    // temporary folder.
    const QString path = dir.filePath(initial + QStringLiteral(".png"));
    avatar.save(path);
    return path;
}

// Delivers the event directly and returns once the widget has handled it, so calls take effect in
// the order they are written. `at` is in the widget's own coordinates, and the global position is
// derived from it.
void sendMouse(QWidget *widget, QEvent::Type type, const QPoint &at, Qt::MouseButtons held)
{
    // The event can live on the stack because sendEvent() does not take ownership, unlike
    // postEvent().
    QMouseEvent event(type, at, widget->mapToGlobal(at), Qt::LeftButton, held, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

// Setting widgets and rows.
QWidget *secondPage(const QTemporaryDir &dir)
{
    QWidget *page = newPage();
    page->resize(1300, 860);

    // The planning grid with school days and a free weekend, a drag under way.
    caption(page, QStringLiteral("KDPlanningItem (glisser en cours)"), 20, 12);
    const char *days[] = {"Lundi", "Mardi", "Mercredi", "Jeudi", "Vendredi", "Samedi", "Dimanche"};
    for (int row = 0; row < 7; ++row) {
        auto *label = new QLabel(QString::fromUtf8(days[row]), page);
        label->setFont(QFont(QStringLiteral("Arial"), 9));
        label->setGeometry(20, 34 + 24 * row, 70, 24);
    }
    auto *planning = new KDPlanningItem(page);
    planning->move(90, 34);
    // Starts with every half-hour at 0. The loops write indexes 0 to 6 * 48 + 47 = 335, so
    // TableSize must be at least 336.
    std::vector<uint8_t> table(KDPlanningItem::TableSize, 0);
    for (int day = 0; day < 7; ++day) {
        // Days 0 and 6 are the weekend, so the table runs from Sunday to Saturday, while the row
        // labels above start on Monday.
        const bool weekend = day == 0 || day == 6;
        for (int half = 0; half < 48; ++half) {
            // Half-hours count from midnight and the upper bound is excluded: 18 to 39 is 09:00 to
            // 20:00 on free days, 34 to 39 is 17:00 to 20:00 on school days.
            const bool allowed = weekend ? half >= 18 && half < 40 : half >= 34 && half < 40;
            table[static_cast<size_t>(day * 48 + half)] = allowed ? 1 : 0;
        }
    }
    planning->setData(table.data());
    // Positions are written as columns of 12 pixels and rows of 24. The press at (243, 29) falls
    // in column 20 of row 1, counting from 0.
    sendMouse(planning, QEvent::MouseButtonPress, QPoint(12 * 20 + 3, 24 + 5), Qt::LeftButton);
    // The move to (332, 89) falls in column 27 of row 3. No release is sent, which leaves the drag
    // unfinished on the page.
    sendMouse(planning, QEvent::MouseMove, QPoint(12 * 27 + 8, 24 * 3 + 17), Qt::LeftButton);

    // Toggles: the category switch and the fold arrow, enabled and disabled.
    caption(page, QStringLiteral("KDButtonToggle"), 700, 12);
    // One row of toggles per entry. The fold arrow names the same two pictures for its enabled and
    // disabled states, while the switch has separate ones.
    const struct
    {
        const char *on, *off, *onDisabled, *offDisabled;
    } toggles[] = {
        {":/images/ActiveSmall.png", ":/images/BlockSmall.png", ":/images/ActiveSmallDisable.png",
         ":/images/BlockSmallDisable.png"},
        {":/images/Categories_Up.png", ":/images/Categories_Down.png", ":/images/Categories_Up.png",
         ":/images/Categories_Down.png"},
    };
    int y = 40;
    for (const auto &images : toggles) {
        int x = 700;
        // The variants run in this order: active, inactive, active disabled, inactive disabled.
        // The parity gives the active state, and the first two are enabled.
        for (int variant = 0; variant < 4; ++variant) {
            auto *toggle = new KDButtonToggle(page);
            toggle->setActiveImage(QLatin1String(images.on));
            toggle->setInactiveImage(QLatin1String(images.off));
            toggle->setActiveDisabledImage(QLatin1String(images.onDisabled));
            toggle->setInactiveDisabledImage(QLatin1String(images.offDisabled));
            toggle->move(x, y);
            toggle->setActive(variant % 2 == 0);
            toggle->setEnabled(variant < 2);
            x += 50;
        }
        y += 30;
    }

    // Small widgets.
    caption(page, QStringLiteral("TabButton, KDLabel, KDLabelClick, KDLabelImage"), 700, 110);
    int tabX = 700;
    for (const char *text : {"Activité", "Planning", "Catégories"}) {
        auto *tab = new TabButton(page);
        tab->move(tabX, 130);
        tab->setCaption(QString::fromUtf8(text));
        // tabX still has its starting value only for the first tab, so that one alone is clicked
        // and appears chosen.
        if (tabX == 700)
            tab->clickCaption();
        // The width is read after the caption is set, so a tab that grows with its text does not
        // overlap the next one.
        tabX += tab->width() + 6;
    }
    auto *link = new KDLabel(page);
    link->setText(QStringLiteral("<u>Mot de passe oublié ?</u>"));
    link->setStyleSheet(QStringLiteral("color: rgb(232,73,15);"));
    link->setGeometry(700, 170, 170, 20);
    auto *clickable = new KDLabelClick(page);
    clickable->setText(QStringLiteral("Signaler un site"));
    clickable->setStyleSheet(QStringLiteral("color: rgb(41,170,226);"));
    clickable->setGeometry(880, 170, 120, 20);
    int imageX = 1010;
    for (const char *image : {":/images/Icon_Error.png", ":/images/Radio_Checked.png"}) {
        auto *picture = new KDLabelImage(page);
        picture->move(imageX, 170);
        picture->setImage(QLatin1String(image));
        imageX += 30;
    }

    caption(page, QStringLiteral("KDLineEdit, KDCustomComboBox, KDHomeFrame, CPopup"), 700, 200);
    auto *edit = new KDLineEdit(page);
    edit->setPlaceholderText(QStringLiteral("Adresse e-mail"));
    edit->setGeometry(700, 220, 200, 24);
    auto *combo = new KDCustomComboBox(page);
    combo->addItems({QStringLiteral("Enfant 6+"), QStringLiteral("Adolescent 13+")});
    combo->setGeometry(910, 220, 160, 24);
    auto *frame = new KDHomeFrame(page);
    // These declarations have no selector, so the label inside the frame inherits the black
    // background too. It sets its own white text.
    frame->setStyleSheet(QStringLiteral("background-color: black;"));
    frame->setGeometry(700, 254, 180, 50);
    auto *frameText = new QLabel(QStringLiteral("Ajouter un profil"), frame);
    frameText->setStyleSheet(QStringLiteral("color: white; font: bold 10pt Arial;"));
    frameText->move(34, 16);
    auto *veiled = new QLabel(QStringLiteral("Écran voilé"), page);
    veiled->setAlignment(Qt::AlignCenter);
    veiled->setStyleSheet(QStringLiteral("background: white; font: bold 12pt Arial;"));
    veiled->setGeometry(900, 254, 170, 50);
    // The veil covers exactly the label's rectangle. It must be created after the label, since
    // later siblings are stacked on top of earlier ones.
    auto *veil = new CPopup(page);
    veil->setGeometry(900, 254, 170, 50);

    // Category groups: unfolded and mixed, folded and blocked, disabled.
    caption(page, QStringLiteral("KDCategoryGroup, KDCategoryItem"), 20, 220);
    auto *social = new KDCategoryGroup(page);
    social->move(20, 240);
    social->setCategoryID(KD::CategoryID(114));
    social->setName(QStringLiteral("Réseaux sociaux"));
    social->addSubCategory(KD::CategoryID(40), QStringLiteral("Réseaux généralistes"), false,
                           QStringLiteral("Partage de photos et de messages"));
    social->addSubCategory(KD::CategoryID(41), QStringLiteral("Blogs"), true,
                           QStringLiteral("Journaux en ligne"));
    social->addSubCategory(KD::CategoryID(42), QStringLiteral("Forums de discussion publics"), true,
                           QString());
    // Unfold before the next group is placed: its position comes from getHeight(), which is
    // expected to include the rows shown here.
    social->showSubCategories();
    auto *violence = new KDCategoryGroup(page);
    violence->move(20, 240 + social->getHeight() + 4);
    violence->setCategoryID(KD::CategoryID(113));
    violence->setName(QStringLiteral("Violence"));
    violence->addSubCategory(KD::CategoryID(50), QStringLiteral("Armes"), false, QString());
    violence->setState(2);
    auto *adult = new KDCategoryGroup(page);
    // Each group hangs below the previous one with a gap of 4 pixels, so a change in the height of
    // one moves those after it.
    adult->move(20, violence->y() + violence->getHeight() + 4);
    adult->setCategoryID(KD::CategoryID(111));
    adult->setName(QStringLiteral("Contenus pour adultes et sites de rencontre"));
    adult->addSubCategory(KD::CategoryID(60), QStringLiteral("Pornographie"), false, QString());
    adult->setState(2);
    adult->disable();
    auto *search = new KDCategoryGroup(page);
    search->move(20, adult->y() + adult->getHeight() + 4);
    search->setCategoryID(KD::CategoryID(107));
    search->setName(QStringLiteral("Moteurs de recherche"));
    search->alignExpandButton(true);
    search->addSubCategory(KD::CategoryID(70), QStringLiteral("Recherche"), true, QString());
    search->setState(1);

    // Site rows: unselected, selected, and one being edited.
    caption(page, QStringLiteral("KDURLLine"), 20, 480);
    auto *sites = new QListWidget(page);
    sites->setGeometry(20, 500, 650, 66);
    sites->setStyleSheet(QStringLiteral("QListWidget{border:1px solid rgb(237,237,237);}"));
    const char *addresses[] = {"devoirs.example", "encyclopedie.example", "musee.example/visite"};
    for (int i = 0; i < 3; ++i) {
        auto *line = new KDURLLine();
        line->setText(QLatin1String(addresses[i]));
        // Constructing the item with the list as its parent appends it, and setItemWidget() then
        // hands the list ownership of the line.
        auto *item = new QListWidgetItem(sites);
        // The list does not measure an item's widget, so the row size has to be given. Three rows
        // of 20 pixels and the two border lines take 62 of the list's 66 pixels.
        item->setSizeHint(QSize(630, 20));
        sites->setItemWidget(item, line);
        // Rows 1 and 2 are both selected; row 2 is then also switched to editing, so row 0 is the
        // unselected example.
        if (i > 0)
            line->setSelected(true);
        // The slot is called by name, so it need not be accessible from here. If it is renamed,
        // this still compiles and fails only at run time, with a Qt warning and a row that stays
        // out of editing.
        if (i == 2)
            QMetaObject::invokeMethod(line, "on_pushButtonEdit_clicked");
    }

    // Profile rows of the home screen: a long name, and a disabled profile.
    caption(page, QStringLiteral("KDListWidgetItem"), 700, 320);
    // The texts go through fromUtf8() because of their accents. The initial is plain ASCII, which
    // lets QLatin1String read it.
    const struct
    {
        const char *name, *level, *status, *initial;
        QColor color;
        bool disabled;
    } profiles[] = {
        {"Léa", "Enfant 6+", "Connectée", "L", QColor(243, 144, 38), false},
        {"Maximilien-Alexandre", "Adolescent 13+", "Déconnecté", "M", QColor(41, 170, 226), false},
        {"Hugo", "Pré-adolescent 9+", "Profil désactivé", "H", QColor(63, 180, 152), true},
    };
    // The home screen's window gives its labels their white.
    auto *home = new QWidget(page);
    home->setObjectName(QStringLiteral("homeScreen"));
    // Asks Qt to draw the style sheet's background for this widget.
    home->setAttribute(Qt::WA_StyledBackground, true);
    home->setStyleSheet(
        QStringLiteral("background-color: rgb(0, 0, 0);\ncolor: rgb(255, 255, 255);"));
    // The height is three rows of 84 pixels, the step used in the loop below. Another profile
    // needs a taller block.
    home->setGeometry(700, 340, 320, 252);
    // Reuses the variable of the toggle rows, now counted from the top of the home block.
    y = 0;
    for (const auto &profile : profiles) {
        auto *row = new KDListWidgetItem(home);
        row->move(0, y);
        row->setAvatar(makeAvatar(dir, QLatin1String(profile.initial), profile.color));
        row->setUserName(QString::fromUtf8(profile.name));
        row->setProfileName(QString::fromUtf8(profile.level));
        row->setProfileStatus(QString::fromUtf8(profile.status));
        // Only the first row, at y 0, shows its delete button, so both looks can be compared.
        row->setDeleteButtonVisible(y == 0);
        if (profile.disabled)
            row->setBackgroundColor(QStringLiteral("rgb(70,70,70)"));
        y += 84;
    }

    // The step indicator with three, four and five steps.
    caption(page, QStringLiteral("KDScreenProgress"), 20, 590);
    for (int total = 3; total <= 5; ++total) {
        auto *progress = new KDScreenProgress(page);
        // The indicators start at x 20, 250 and 480, which leaves 10 pixels between them.
        progress->setGeometry(20 + (total - 3) * 230, 610, 220, 40);
        // The class name as selector keeps the black off any child widgets of another class.
        progress->setStyleSheet(QStringLiteral("KDScreenProgress{background-color: black;}"));
        progress->setTotalSteps(total);
        progress->setCurrentStep(2);
    }
    return page;
}

// The help slideshow of the account tab, on its second page.
QWidget *thirdPage()
{
    QWidget *page = newPage();
    page->resize(1071, 777);
    auto *tips = new TipsDialog();
    // The screen type is chosen before the page, since the page number refers to that screen's
    // slides.
    tips->setScreenType(TipsDialog::Account);
    tips->showPage(2);
    embed(tips, page, 20, 20);
    return page;
}

} // namespace

// The order of the set-up matters: private root, application, resources, language, then the pages,
// which need all of these when they are built. With --save the exit code tells whether the picture
// was written.
int main(int argc, char **argv)
{
    // Declared first and so destroyed last, after the window and the application that may still
    // use the folder.
    const QTemporaryDir root;
    if (!kdtool::useOwnRoot(root, "kitgallery"))
        return 1;
    QApplication app(argc, argv);
    // The pages load pictures from ":/images/", so the resources are registered before any page is
    // built.
    registerResources();
    // The language is named first because loadAllText() takes no argument that would tell it which
    // texts to load.
    KDLanguage::getInstance()->language = QStringLiteral("French");
    KDLanguage::getInstance()->loadAllText();

    QString savePath;
    int pageNumber = 1;
    const QStringList args = app.arguments();
    // indexOf() gives -1 for an absent option. An option that comes last, without a value, is
    // ignored, so a lone --save just opens the window.
    const int saveAt = args.indexOf(QStringLiteral("--save"));
    if (saveAt >= 0 && saveAt + 1 < args.size())
        savePath = args.at(saveAt + 1);
    const int pageAt = args.indexOf(QStringLiteral("--page"));
    // Text that is not a number converts to 0 and is raised to 1; 7 is lowered to 3.
    if (pageAt >= 0 && pageAt + 1 < args.size())
        pageNumber = qBound(1, args.at(pageAt + 1).toInt(), 3);

    // Declared before the window so that the pictures exist for as long as the rows that show
    // them.
    const QTemporaryDir avatars;
    QTabWidget gallery;
    gallery.setWindowTitle(QStringLiteral("Tutelio — kit gallery"));
    QSize largest;
    // Entries of a braced list are evaluated in order, so the pages are built one after another,
    // all of them even when just one is to be saved.
    const std::pair<QWidget *, const char *> pages[] = {
        {firstPage(), "Dialogues et boutons"},
        {secondPage(avatars), "Réglages et lignes"},
        {thirdPage(), "Aide"},
    };
    for (const auto &page : pages) {
        // The size is read before addTab(), as the tab widget fits its pages to its own pane. A
        // default QSize is (-1, -1), so the first page always replaces it; the result here is 1300
        // by 860.
        largest = largest.expandedTo(page.first->size());
        gallery.addTab(page.first, QString::fromUtf8(page.second));
    }
    // The option counts from 1, the tabs from 0.
    gallery.setCurrentIndex(pageNumber - 1);
    // Room for the tab bar and the pane's frame around the largest page.
    gallery.resize(largest + QSize(8, 40));

    // The window is shown in save mode too, so the page is laid out and styled on a real window.
    gallery.show();
    if (savePath.isEmpty())
        return app.exec();
    // Let the style sheets and images settle before taking the picture.
    QTimer::singleShot(200, [&] {
        // The lambda refers to locals of main(), which stay alive because main() is waiting in
        // app.exec() when the timer fires.
        QWidget *page = gallery.currentWidget();
        // Renders the page and its children without the tab bar. The image format follows the
        // extension of the path, and an unknown one makes save() return false.
        const bool saved = page->grab(QRect(QPoint(0, 0), page->size())).save(savePath);
        std::fprintf(stderr, saved ? "saved %s\n" : "could not save %s\n",
                     savePath.toLocal8Bit().constData());
        // Ends the event loop; app.exec() below returns this value as the exit code.
        app.exit(saved ? 0 : 1);
    });
    return app.exec();
}
