// Renders every tips picture from the real screens, offscreen,
// with the demo family served by the service's stand-in in process, and adds
// the numbered call-outs that their texts refer to. It runs in a temporary
// platform root of its own and writes the pictures the resources use:
//
//   tipsshots                 writes them into resources/images
//   tipsshots --out DIR       writes them into DIR
//
// Then rebuild: the pictures are compiled into the program.
#include "KDBroadcastReceiver.h"
#include "KDCategoryGroup.h"
#include "KDChildActivite.h"
#include "KDChildSettings.h"
#include "KDCommonScreen.h"
#include "KDDataManager.h"
#include "KDHome.h"
#include "KDLanguage.h"
#include "KDListWidgetItem.h"
#include "KDLogLine.h"
#include "KDPlanningItem.h"
#include "KDSettingsPage.h"
#include "KdToolRoot.h"
#include "ServiceSimulator.h"
#include "SimServiceModel.h"

#include <QApplication>
#include <QComboBox>
#include <QFont>
#include <QHoverEvent>
#include <QImage>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>
#include <iterator>
#include <vector>

static void registerResources()
{
    Q_INIT_RESOURCE(tutelio);
}

namespace {

// The pictures' frame, as the help slideshow shows them.
const QSize kPictureSize(1031, 640);
const QPoint kScreenAt(40, 28);
const QColor kOrange(0xFE, 0x75, 0x00);
const QColor kDark(0x37, 0x37, 0x36);

// A numbered mark on the screen and its text beside it.
struct Callout
{
    QPoint at; // the mark's centre, in the screen's own coordinates
    QString text;
};

QFont pictureFont(int pixelSize, bool bold)
{
    QFont font(QStringLiteral("Liberation Sans"));
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    return font;
}

// The numbered marks' radius, in the picture's pixels.
constexpr int kMarkRadius = 14;

void drawMark(QPainter &painter, QPoint centre, int number)
{
    painter.setPen(QPen(Qt::white, 2.5));
    painter.setBrush(kOrange);
    painter.drawEllipse(QPointF(centre), kMarkRadius, kMarkRadius);
    painter.setPen(Qt::white);
    painter.setFont(pictureFont(17, true));
    painter.drawText(
        QRect(centre - QPoint(kMarkRadius, kMarkRadius), QSize(2 * kMarkRadius, 2 * kMarkRadius)),
        Qt::AlignCenter, QString::number(number));
}

// The screen's picture with its marks, the marks' texts on the right and the
// title in the band below.
QImage compose(const QPixmap &screen, const std::vector<Callout> &callouts, const QString &title)
{
    QImage picture(kPictureSize, QImage::Format_RGB32);
    picture.fill(QColor(0xED, 0xED, 0xED));
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);

    const QRect frame(kScreenAt, screen.size());
    painter.fillRect(frame.translated(4, 6), QColor(0, 0, 0, 30));
    painter.drawPixmap(kScreenAt, screen);
    painter.setPen(QColor(0xB4, 0xB4, 0xB4));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(frame.adjusted(0, 0, -1, -1));

    int y = 76;
    for (std::size_t i = 0; i < callouts.size(); ++i) {
        const int number = int(i) + 1;
        drawMark(painter, kScreenAt + callouts[i].at, number);
        drawMark(painter, QPoint(740, y), number);
        painter.setPen(kDark);
        painter.setFont(pictureFont(16, false));
        painter.drawText(QRect(768, y - 11, 240, 120),
                         Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, callouts[i].text);
        y += 136;
    }

    painter.fillRect(QRect(0, 566, kPictureSize.width(), 74), kDark);
    painter.fillRect(QRect(0, 566, kPictureSize.width(), 4), kOrange);
    painter.fillRect(QRect(40, 590, 6, 30), kOrange);
    painter.setPen(Qt::white);
    painter.setFont(pictureFont(24, true));
    painter.drawText(QRect(60, 586, 940, 40), Qt::AlignLeft | Qt::AlignVCenter, title);
    return picture;
}

// Lets style sheets, images and pending layouts settle before a grab.
void settle()
{
    for (int i = 0; i < 5; ++i) {
        QApplication::processEvents();
        QTest::qWait(20);
    }
}

// A widget of the screen by its object name; the tool stops when a screen
// no longer has it, rather than point a mark at nothing.
template<typename Widget = QWidget>
Widget *part(QWidget *screen, const char *name)
{
    auto *widget = screen->findChild<Widget *>(QLatin1String(name));
    if (!widget || !widget->isVisible()) {
        std::fprintf(stderr, "tipsshots: the screen %s has no visible %s\n",
                     qPrintable(screen->objectName()), name);
        std::exit(1);
    }
    return widget;
}

// A point of a part of the screen, in the screen's coordinates: the part's
// right edge at its middle height, moved in by `inset`.
QPoint rightMiddle(QWidget *screen, QWidget *widget, int inset = 0)
{
    return widget->mapTo(screen, QPoint(widget->width() - inset, widget->height() / 2));
}

// The mouse pointer, which an offscreen grab does not show, with its tip at `tip`.
void drawPointer(QPixmap &screen, QPoint tip)
{
    static const QPointF arrow[] = {{0, 0}, {0, 17}, {4, 13}, {7, 20}, {10, 19}, {7, 12}, {12, 12}};
    QPainter painter(&screen);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(tip);
    painter.scale(1.3, 1.3);
    painter.setPen(QPen(Qt::black, 1.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(Qt::white);
    painter.drawPolygon(arrow, int(std::size(arrow)));
}

bool save(const QImage &picture, const QString &folder, const QString &name)
{
    const QString path = folder + QLatin1Char('/') + name;
    if (!picture.save(path, "PNG")) {
        std::fprintf(stderr, "tipsshots: cannot write %s\n", qPrintable(path));
        return false;
    }
    std::printf("wrote %s\n", qPrintable(path));
    return true;
}

// The row of the profile of that name.
QWidget *rowOf(QListWidget *list, const QString &name)
{
    for (int i = 0; i < list->count(); ++i) {
        auto *row = qobject_cast<KDListWidgetItem *>(list->itemWidget(list->item(i)));
        if (row && row->getUserName() == name)
            return row;
    }
    std::fprintf(stderr, "tipsshots: the home screen lists no %s\n", qPrintable(name));
    std::exit(1);
}

// The home screen: the family's rows, a disabled profile, the tile that adds
// one; then the pointer on a row and the parents' settings, the two ways
// into the settings.
bool homePictures(const QString &folder)
{
    KDHome home;
    home.show();
    if (!QTest::qWaitFor([&] { return home.rowCount() == 3; }, 10000)) {
        std::fprintf(stderr, "tipsshots: the home screen did not list the demo family\n");
        return false;
    }
    settle();

    auto *list = part<QListWidget>(&home, "listWidgetUsers");
    QWidget *addUser = part(&home, "pushButtonAddUser");
    QWidget *settings = part(&home, "pushButtonParentSettings");
    QWidget *camille = rowOf(list, QStringLiteral("Camille"));
    QWidget *ines = rowOf(list, QStringLiteral("Inès"));

    const QImage first = compose(
        home.grab(),
        {{rightMiddle(&home, camille, 22),
          QStringLiteral("Chaque enfant a sa ligne : son nom et son niveau de protection.")},
         {rightMiddle(&home, ines, 22), QStringLiteral("Un profil désactivé est grisé.")},
         {addUser->mapTo(&home, QPoint(-20, addUser->height() / 2)),
          QStringLiteral("Ajouter un utilisateur : un nouveau profil en quelques étapes.")}},
        QStringLiteral("Le tableau de bord : tous les profils de vos enfants"));

    // The pointer on a row, as just before a click.
    const QPoint pointer = camille->geometry().center() + QPoint(50, 2);
    QHoverEvent hover(QEvent::HoverMove, pointer, QPoint(-1, -1));
    QApplication::sendEvent(list->viewport(), &hover);
    QTest::mouseMove(list->viewport(), pointer);
    settle();
    QPixmap screen = home.grab();
    drawPointer(screen, list->viewport()->mapTo(&home, pointer));
    const QImage second = compose(
        screen,
        {{rightMiddle(&home, camille, 22),
          QStringLiteral("Cliquez sur un profil pour ouvrir ses réglages : activité, "
                         "profil, planning, catégories et sites.")},
         {rightMiddle(&home, settings, -8),
          QStringLiteral("Paramètres avancés : le compte des parents, les mises à jour et "
                         "les statistiques d'utilisation.")}},
        QStringLiteral("Un clic ouvre les réglages d'un enfant ou des parents"));
    return save(first, folder, QStringLiteral("Tableau_de_bord1qv.png"))
           && save(second, folder, QStringLiteral("Tableau_de_bord2qv.png"));
}

// One tab of a child's settings, shown as the parent opens it, and the
// page area (the tabs and the page) scaled into the picture's frame.
class TabScreen
{
public:
    // The child's settings on their first tab; false, said, when the demo
    // family has no such child.
    bool showChild(uint32_t child)
    {
        if (!host.showChild(child)) {
            std::fprintf(stderr, "tipsshots: the demo family has no profile %u\n", child);
            return false;
        }
        area = part(&host, "frameRight");
        scale = 530.0 / area->height();
        settle();
        return true;
    }

    // Clicks the tab's button, as the parent does, and returns its page.
    QWidget *openTab(KDChildSettings::Tab tab, const char *button)
    {
        click(part(&host, button));
        KDSettingsPage *settingsPage = host.childSettings()->page(tab);
        QWidget *page = settingsPage ? settingsPage->pageWidget() : nullptr;
        if (!page || !page->isVisible()) {
            std::fprintf(stderr, "tipsshots: the tab %s shows no page\n", button);
            std::exit(1);
        }
        return page;
    }

    QPixmap grab() const { return area->grab().scaledToHeight(530, Qt::SmoothTransformation); }

    // A point of a widget of the page, in the scaled picture.
    QPoint at(QWidget *widget, QPoint point) const { return widget->mapTo(area, point) * scale; }
    // Just left of a widget, at its middle height.
    QPoint leftOf(QWidget *widget, int gap = 16) const
    {
        return at(widget, QPoint(-gap, widget->height() / 2));
    }
    // Just right of a widget, at its middle height.
    QPoint rightOf(QWidget *widget, int gap = 16) const
    {
        return at(widget, QPoint(widget->width() + gap, widget->height() / 2));
    }

    // Beside a widget, at its middle height, with the whole mark clear of
    // it: a small control stays visible next to its mark.
    QPoint clearLeftOf(QWidget *widget, int gap = 3) const
    {
        return at(widget, QPoint(0, widget->height() / 2)) - QPoint(kMarkRadius + gap, 0);
    }
    QPoint clearRightOf(QWidget *widget, int gap = 3) const
    {
        return at(widget, QPoint(widget->width(), widget->height() / 2))
               + QPoint(kMarkRadius + gap, 0);
    }

    // Just after the text a label or a link button shows at its left.
    QPoint afterText(QWidget *widget, const QString &text, int gap = 16) const
    {
        return at(widget, QPoint(widget->fontMetrics().horizontalAdvance(text) + gap,
                                 widget->height() / 2));
    }

    static void click(QWidget *widget, QPoint at = QPoint())
    {
        QTest::mouseClick(widget, Qt::LeftButton, {}, at.isNull() ? widget->rect().center() : at);
        settle();
    }

    KDCommonScreen host;
    QWidget *area = nullptr;
    double scale = 1;
};

// The activity tab of the demo family's teenager, on a fixed Wednesday so
// the day names do not change from one run to the next: the surf chart,
// then the blocked pages of a chosen day.
bool activityPictures(const QString &folder)
{
    TabScreen tabs;
    auto *activity = dynamic_cast<KDChildActivite *>(
        tabs.host.childSettings()->page(KDChildSettings::TabActivity));
    if (!activity) {
        std::fprintf(stderr, "tipsshots: the child settings have no activity tab\n");
        return false;
    }
    activity->setClock([] { return QDateTime(QDate(2026, 12, 16), QTime(10, 0)); });
    if (!tabs.showChild(4))
        return false;

    auto inside = [&](const char *name) {
        QWidget *widget = part(activity, name);
        return tabs.at(widget, QPoint(widget->width() / 2, 24));
    };
    QWidget *today = part(activity, "Col_day1");

    const QImage first = compose(
        tabs.grab(),
        {{inside("Col_day5"), QStringLiteral("Le temps passé sur Internet, jour par jour.")},
         {tabs.at(part(activity, "lblNight"), QPoint(-18, 10)),
          QStringLiteral("Une lune : l'enfant a navigué la nuit, entre 0:00 et 6:00.")},
         {tabs.at(today, QPoint(today->width() + 22, today->height() - 14)),
          QStringLiteral("Aujourd'hui à droite, puis les six jours précédents.")}},
        QStringLiteral("L'activité : le temps de surf des sept derniers jours"));

    TabScreen::click(part(activity, "lblDay5"));
    const QImage second = compose(
        tabs.grab(),
        {{tabs.at(part(activity, "lblDay7"), QPoint(-4, 10)),
          QStringLiteral("Choisissez un jour : ses pages bloquées s'affichent.")},
         {tabs.at(part(activity, "BlockedChart"), QPoint(-14, 10)),
          QStringLiteral("Les pages demandées en dehors des horaires autorisés, puis les sites "
                         "bloqués.")},
         {tabs.at(part(activity, "label_3"), QPoint(-17, 10)),
          QStringLiteral("Le total des pages bloquées sur les sept jours.")}},
        QStringLiteral("L'activité : les pages bloquées, jour par jour"));
    return save(first, folder, QStringLiteral("Activite1qv.png"))
           && save(second, folder, QStringLiteral("Activite2qv.png"));
}

// The planning tab of the teenager: the weekly grid while the parent drags
// over a zone, then the daily surf times with one day's list open.
bool planningPictures(const QString &folder)
{
    TabScreen tabs;
    if (!tabs.showChild(4))
        return false;
    QWidget *planning = tabs.openTab(KDChildSettings::TabPlanning, "btPlanning");
    auto *grid = planning->findChild<KDPlanningItem *>();
    if (!grid || !grid->isVisible()) {
        std::fprintf(stderr, "tipsshots: the planning tab shows no grid\n");
        return false;
    }
    // A half-hour cell's centre: the grid is 48 cells wide and 7 rows high.
    const QSize cell(grid->width() / KDPlanningItem::Columns,
                     grid->height() / KDPlanningItem::Rows);
    auto cellAt = [&](int row, int column) {
        return QPoint(column * cell.width() + cell.width() / 2,
                      row * cell.height() + cell.height() / 2);
    };

    // Friday and Saturday evenings, from 21:00 to 23:00, held under the
    // pointer before the button is let go.
    const QPoint from = cellAt(4, 42);
    const QPoint to = cellAt(5, 45) + QPoint(4, 6);
    QTest::mousePress(grid, Qt::LeftButton, {}, from);
    QMouseEvent drag(QEvent::MouseMove, to, grid->mapToGlobal(to), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(grid, &drag);
    settle();
    QPixmap screen = tabs.grab();
    drawPointer(screen, tabs.at(grid, to));
    QTest::mouseRelease(grid, Qt::LeftButton, {}, to);
    settle();

    const QImage first = compose(
        screen,
        {{tabs.at(grid, cellAt(1, 24)),
          QStringLiteral("En vert, les demi-heures où Internet est permis ; en gris, celles où il "
                         "est interdit.")},
         {tabs.at(grid, cellAt(4, 39)),
          QStringLiteral("Cliquez et faites glisser : toute la zone choisie change de type "
                         "d'accès.")},
         {tabs.leftOf(part(planning, "labelMonday"), 10),
          QStringLiteral("Une ligne par jour, du lundi au dimanche, une case par demi-heure.")}},
        QStringLiteral("Le planning : les heures de navigation de la semaine"));

    // Sunday without limit, its list's last entry.
    auto *sunday = part<QComboBox>(planning, "comboBoxSunday");
    sunday->setCurrentIndex(sunday->count() - 1);
    settle();
    QWidget *monday = part(planning, "comboBoxMonday");
    const QImage second = compose(
        tabs.grab(),
        {{tabs.rightOf(monday, 6),
          QStringLiteral("Un temps de surf maximal pour chaque jour, d'une heure à 23 heures.")},
         {tabs.rightOf(sunday, 6),
          QStringLiteral("« illimitée » : seule la plage horaire compte ce jour-là.")}},
        QStringLiteral("Le planning : le temps de surf quotidien, jour par jour"));
    return save(first, folder, QStringLiteral("Filtres1qv.png"))
           && save(second, folder, QStringLiteral("Filtres2qv.png"));
}

// The first allowed group of the categories list that holds at least
// three categories; the tool stops when the demo family has none.
KDCategoryGroup *allowedGroup(QWidget *page)
{
    for (auto *group : page->findChildren<KDCategoryGroup *>()) {
        if (part(group, "buttonState")->styleSheet().contains(QLatin1String("Authorise.png"))
            && group->findChildren<QWidget *>(QStringLiteral("pushButtonToggle")).size() >= 3)
            return group;
    }
    std::fprintf(stderr, "tipsshots: no category group is allowed whole\n");
    std::exit(1);
}

// The categories tab of the teenager: the groups, each allowed or blocked
// whole, then a group unfolded into its categories, one of them allowed.
bool categoryPictures(const QString &folder)
{
    TabScreen tabs;
    if (!tabs.showChild(4))
        return false;
    QWidget *categories = tabs.openTab(KDChildSettings::TabCategories, "btCategories");
    const auto groups = categories->findChildren<KDCategoryGroup *>();
    if (groups.size() < 3) {
        std::fprintf(stderr, "tipsshots: the categories tab lists no groups\n");
        return false;
    }
    KDCategoryGroup *second = groups.at(1);
    const QImage first
        = compose(tabs.grab(),
                  {{tabs.afterText(part<QLabel>(second, "labelName"),
                                   part<QLabel>(second, "labelName")->text()),
                    QStringLiteral("Les sites sont classés en grandes familles.")},
                   {tabs.clearRightOf(part(second, "buttonState")),
                    QStringLiteral("Un clic sur le statut autorise ou bloque la famille entière.")},
                   {tabs.clearLeftOf(part(second, "buttonExpand")),
                    QStringLiteral("La flèche déplie la famille : ses catégories une à une.")}},
                  QStringLiteral("Les catégories : des familles de sites entières"));

    // A group unfolded, and one of its categories blocked by its switch:
    // the group is then partly allowed.
    KDCategoryGroup *group = allowedGroup(categories);
    TabScreen::click(part(group, "buttonExpand"));
    auto *list = part<QListWidget>(categories, "listWidgetCategory");
    for (int i = 0; i < list->count(); ++i) {
        if (list->itemWidget(list->item(i)) == group)
            list->scrollToItem(list->item(i), QAbstractItemView::PositionAtTop);
    }
    settle();
    QWidget *blocked = group->findChildren<QWidget *>(QStringLiteral("pushButtonToggle")).at(1);
    TabScreen::click(blocked);
    const QImage unfolded = compose(
        tabs.grab(),
        {{tabs.leftOf(blocked, 22), QStringLiteral("Chaque catégorie a son propre interrupteur.")},
         {tabs.clearRightOf(part(group, "buttonState")),
          QStringLiteral("« Personnalisé » : une partie seulement de la famille est bloquée.")},
         {tabs.leftOf(part(categories, "pushButtonToggle"), 22),
          QStringLiteral("Masque les résultats destinés aux adultes sur les moteurs de "
                         "recherche.")}},
        QStringLiteral("Les catégories : autoriser ou bloquer une catégorie à la fois"));
    return save(first, folder, QStringLiteral("Categories1qv.png"))
           && save(unfolded, folder, QStringLiteral("Categories2qv.png"));
}

// The sites tab of the younger child: an address typed for the allowed
// list, then a row of the blocked list chosen, with its two buttons.
bool sitePictures(const QString &folder)
{
    TabScreen tabs;
    if (!tabs.showChild(3))
        return false;
    QWidget *sites = tabs.openTab(KDChildSettings::TabSites, "btSites");
    QWidget *field = part(sites, "lineEditSiteAuthorise");
    TabScreen::click(field);
    QTest::keyClicks(field, QStringLiteral("www.vikidia.org"));
    settle();
    QWidget *add = part(sites, "pushButtonSiteAuthorise");
    if (!add->isEnabled()) {
        std::fprintf(stderr, "tipsshots: a typed address does not enable its button\n");
        return false;
    }
    QPixmap screen = tabs.grab();
    drawPointer(screen, tabs.at(add, QPoint(add->width() - 16, add->height() / 2)));
    auto *allowed = part<QListWidget>(sites, "listWidgetListSiteAuthorise");
    const QImage first = compose(
        screen,
        {{tabs.at(field, QPoint(field->width() - 18, field->height() / 2)),
          QStringLiteral("Saisissez l'adresse d'un site.")},
         {tabs.rightOf(add, 18),
          QStringLiteral("Ajoutez-la : le site rejoint la liste des sites toujours autorisés.")},
         {tabs.at(allowed, QPoint(allowed->width() - 18, 22)),
          QStringLiteral("Un site autorisé l'est quelle que soit sa catégorie.")}},
        QStringLiteral("Les sites autorisés : toujours accessibles"));

    auto *blockedList = part<QListWidget>(sites, "listWidgetListSiteBlock");
    if (blockedList->count() == 0) {
        std::fprintf(stderr, "tipsshots: the demo child blocks no site\n");
        return false;
    }
    TabScreen::click(blockedList->viewport(),
                     blockedList->visualItemRect(blockedList->item(0)).center());
    QWidget *row = blockedList->itemWidget(blockedList->item(0));
    const QImage second = compose(
        tabs.grab(),
        {{tabs.at(blockedList, QPoint(blockedList->width() - 18, blockedList->height() - 22)),
          QStringLiteral("Un site bloqué l'est quelle que soit sa catégorie.")},
         {tabs.leftOf(part(row, "pushButtonEdit"), 16),
          QStringLiteral("Sur la ligne choisie, le crayon modifie l'adresse…")},
         {tabs.rightOf(part(row, "pushButtonDelete"), 16),
          QStringLiteral("… et la croix la retire de la liste.")}},
        QStringLiteral("Les sites bloqués : modifier ou retirer une adresse"));
    return save(first, folder, QStringLiteral("Sites1qv.png"))
           && save(second, folder, QStringLiteral("Sites2qv.png"));
}

// The profile tab of the younger child: name and level, a new password
// with its strength, then the protection switch and the deletion.
bool profilePictures(const QString &folder)
{
    TabScreen tabs;
    if (!tabs.showChild(3))
        return false;
    QWidget *profile = tabs.openTab(KDChildSettings::TabAccount, "btParametres");
    QWidget *name = part(profile, "lineEditName");
    QWidget *level = part(profile, "pushButtonCurrentProfile");
    QWidget *description = part(profile, "labelProfileInformation");
    const QImage first = compose(
        tabs.grab(),
        {{tabs.rightOf(name, 14), QStringLiteral("Le nom du profil, modifiable à tout moment.")},
         {tabs.leftOf(level, 22),
          QStringLiteral("Le niveau de protection adapté à l'âge de l'enfant.")},
         {tabs.leftOf(description, 22), QStringLiteral("Ce que ce niveau bloque.")}},
        QStringLiteral("Le profil : nom et niveau de protection"));

    auto *protection = part(profile, "pushButtonProtection");
    auto *remove = part<QPushButton>(profile, "pushButtonDelete");
    const QImage third = compose(
        tabs.grab(),
        {{tabs.rightOf(protection, 14),
          QStringLiteral("Suspendez la protection d'un profil sans le perdre.")},
         {tabs.afterText(remove, remove->text()),
          QStringLiteral("Supprimez un profil devenu inutile ; une confirmation est toujours "
                         "demandée.")}},
        QStringLiteral("Le profil : activer, désactiver ou supprimer"));

    QWidget *password = part(profile, "lineEditPassword");
    TabScreen::click(password);
    QTest::keyClicks(password, QStringLiteral("Soleil7"));
    settle();
    auto *strength = part<QLabel>(profile, "labelLevel");
    QWidget *eye = part(profile, "pushButtonShowPassword");
    const QImage second
        = compose(tabs.grab(),
                  {{tabs.leftOf(password, 22),
                    QStringLiteral("Le mot de passe que l'enfant saisit pour se connecter.")},
                   {tabs.afterText(strength, strength->text()),
                    QStringLiteral("La force du mot de passe, à mesure que vous le tapez.")},
                   {tabs.rightOf(eye, 12),
                    QStringLiteral("L'œil montre le mot de passe tant qu'il reste pressé.")}},
                  QStringLiteral("Le profil : le mot de passe de l'enfant"));
    return save(first, folder, QStringLiteral("Parametre1qv.png"))
           && save(second, folder, QStringLiteral("Parametre2qv.png"))
           && save(third, folder, QStringLiteral("Parametre3qv.png"));
}

} // namespace

int main(int argc, char **argv)
{
    const QTemporaryDir root;
    if (!kdtool::useOwnRoot(root, "tipsshots"))
        return 1;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QCoreApplication::setAttribute(Qt::AA_Use96Dpi);
    QApplication app(argc, argv);
    registerResources();
    KDLogLine::setMaxLevel(0);

    QString folder = QStringLiteral(KD_SOURCE_DIR "/resources/images");
    const QStringList args = app.arguments();
    const int outAt = args.indexOf(QStringLiteral("--out"));
    if (outAt >= 0 && outAt + 1 < args.size())
        folder = args.at(outAt + 1);

    KDLanguage::getInstance()->language = QStringLiteral("French");
    KDLanguage::getInstance()->loadAllText();
    // As the program sets it before its first window.
    QFont font = QApplication::font();
    font.setPixelSize(11);
    QApplication::setFont(font);

    kdsim::SimServiceModel model;
    QString error;
    if (!model.loadFixture(QStringLiteral(KD_SOURCE_DIR "/sim/fixtures/demo-family.json"),
                           &error)) {
        std::fprintf(stderr, "tipsshots: %s\n", qPrintable(error));
        return 1;
    }
    kdsim::ServiceSimulator simulator;
    simulator.setRequestHandler(model.handler());
    if (!simulator.start() || !KDDataManager::instance()->importData()) {
        std::fprintf(stderr, "tipsshots: the service's stand-in does not answer\n");
        return 1;
    }
    KD::testing::setHomeWorkerTimings(0, 20);
    KDChildSettings::tipsEnabled = false;

    const bool written = homePictures(folder) && activityPictures(folder)
                         && planningPictures(folder) && categoryPictures(folder)
                         && sitePictures(folder) && profilePictures(folder);
    // The receiver's thread must end while the application object lives.
    KDBroadcastReceiver::shutdownInstance();
    simulator.stop();
    return written ? 0 : 1;
}
