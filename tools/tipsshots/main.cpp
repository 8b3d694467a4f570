// Renders the tips pictures of the screens from the real widgets, offscreen,
// with the demo family served by the service's stand-in in process, and adds
// the numbered call-outs that their texts refer to. It runs in a temporary
// platform root of its own and writes the pictures the resources use:
//
//   tipsshots                 writes them into resources/images
//   tipsshots --out DIR       writes them into DIR
//
// Then rebuild: the pictures are compiled into the program.
#include "KDBroadcastReceiver.h"
#include "KDChildActivite.h"
#include "KDChildSettings.h"
#include "KDCommonScreen.h"
#include "KDDataManager.h"
#include "KDHome.h"
#include "KDLanguage.h"
#include "KDListWidgetItem.h"
#include "KDLogLine.h"
#include "KdToolRoot.h"
#include "ServiceSimulator.h"
#include "SimServiceModel.h"

#include <QApplication>
#include <QFont>
#include <QHoverEvent>
#include <QImage>
#include <QListWidget>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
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

void drawMark(QPainter &painter, QPoint centre, int number)
{
    painter.setPen(QPen(Qt::white, 2.5));
    painter.setBrush(kOrange);
    painter.drawEllipse(QPointF(centre), 14, 14);
    painter.setPen(Qt::white);
    painter.setFont(pictureFont(17, true));
    painter.drawText(QRect(centre - QPoint(14, 14), QSize(28, 28)), Qt::AlignCenter,
                     QString::number(number));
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
          QStringLiteral("Cliquez sur un profil pour ouvrir ses réglages : activité, planning, "
                         "catégories, sites et compte.")},
         {rightMiddle(&home, settings, -8),
          QStringLiteral("Paramètres avancés : les réglages des parents, leur compte, le "
                         "réseau et les mises à jour.")}},
        QStringLiteral("Un clic ouvre les réglages d'un enfant ou des parents"));
    return save(first, folder, QStringLiteral("Tableau_de_bord1qv.png"))
           && save(second, folder, QStringLiteral("Tableau_de_bord2qv.png"));
}

// The activity tab of the demo family's teenager, on a fixed Wednesday so
// the day names do not change from one run to the next: the surf chart,
// then the blocked pages of a chosen day.
bool activityPictures(const QString &folder)
{
    KDCommonScreen host;
    auto *activity
        = dynamic_cast<KDChildActivite *>(host.childSettings()->page(KDChildSettings::TabActivity));
    if (!activity) {
        std::fprintf(stderr, "tipsshots: the child settings have no activity tab\n");
        return false;
    }
    activity->setClock([] { return QDateTime(QDate(2026, 12, 16), QTime(10, 0)); });
    if (!host.showChild(4)) {
        std::fprintf(stderr, "tipsshots: the demo family has no profile 4\n");
        return false;
    }
    settle();

    // The tabs and the page, scaled into the picture's frame.
    QWidget *area = part(&host, "frameRight");
    const double scale = 530.0 / area->height();
    const QPixmap screen = area->grab().scaledToHeight(530, Qt::SmoothTransformation);
    auto at = [&](QWidget *widget, QPoint point) { return (widget->mapTo(area, point)) * scale; };
    auto inside = [&](const char *name) {
        QWidget *widget = part(activity, name);
        return at(widget, QPoint(widget->width() / 2, 24));
    };
    QWidget *today = part(activity, "Col_day1");

    const QImage first = compose(
        screen,
        {{inside("Col_day5"), QStringLiteral("Le temps passé sur Internet, jour par jour.")},
         {at(part(activity, "lblNight"), QPoint(-18, 10)),
          QStringLiteral("Une lune : l'enfant a navigué la nuit, entre 0:00 et 6:00.")},
         {at(today, QPoint(today->width() + 22, today->height() - 14)),
          QStringLiteral("Aujourd'hui à droite, puis les six jours précédents.")}},
        QStringLiteral("L'activité : le temps de surf des sept derniers jours"));

    QWidget *saturday = part(activity, "lblDay5");
    QTest::mouseClick(saturday, Qt::LeftButton, {}, saturday->rect().center());
    settle();
    const QPixmap chosen = area->grab().scaledToHeight(530, Qt::SmoothTransformation);
    const QImage second = compose(
        chosen,
        {{at(part(activity, "lblDay7"), QPoint(-4, 10)),
          QStringLiteral("Choisissez un jour : ses pages bloquées s'affichent.")},
         {at(part(activity, "BlockedChart"), QPoint(-14, 10)),
          QStringLiteral("Les pages demandées en dehors des horaires autorisés, puis les sites "
                         "bloqués.")},
         {at(part(activity, "label_3"), QPoint(-17, 10)),
          QStringLiteral("Le total des pages bloquées sur les sept jours.")}},
        QStringLiteral("L'activité : les pages bloquées, jour par jour"));
    return save(first, folder, QStringLiteral("Activite1qv.png"))
           && save(second, folder, QStringLiteral("Activite2qv.png"));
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

    const bool written = homePictures(folder) && activityPictures(folder);
    // The receiver's thread must end while the application object lives.
    KDBroadcastReceiver::shutdownInstance();
    simulator.stop();
    return written ? 0 : 1;
}
