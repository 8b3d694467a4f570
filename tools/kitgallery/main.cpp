// Shows the interface kit's widgets side by side, with the shipped texts and
// images, so that their look can be judged in one place.
//
//   kitgallery                 opens the window
//   kitgallery --save out.png  saves a picture of the window and exits
#include "KDComboBoxQuota.h"
#include "KDLanguage.h"
#include "KDMessageBox.h"
#include "KDNotificationPopUp.h"
#include "KDPushButton.h"
#include "KDTitleBar.h"

#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QPixmap>
#include <QTimer>
#include <cstdio>

static void registerResources()
{
    Q_INIT_RESOURCE(tutelio);
}

namespace {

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
    widget->setParent(parent, Qt::Widget);
    widget->move(x, y);
    widget->show();
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    registerResources();
    KDLanguage::getInstance()->language = QStringLiteral("French");
    KDLanguage::getInstance()->loadAllText();

    QString savePath;
    const QStringList args = app.arguments();
    const int saveAt = args.indexOf(QStringLiteral("--save"));
    if (saveAt >= 0 && saveAt + 1 < args.size())
        savePath = args.at(saveAt + 1);

    QWidget gallery;
    gallery.setWindowTitle(QStringLiteral("Tutelio — kit gallery"));
    gallery.setStyleSheet(QStringLiteral("QWidget#gallery{background-color: rgb(237,237,237);}"));
    gallery.setObjectName(QStringLiteral("gallery"));
    gallery.resize(1090, 660);

    // Title bars: the large one of screens and the compact one of pop-ups.
    caption(&gallery, QStringLiteral("KDTitleBar"), 20, 12);
    auto *large = new KDTitleBar(&gallery);
    large->setStyleSheet(
        QStringLiteral("background-color: rgb(245, 245, 245);\ncolor: rgb(0, 0, 0);"));
    large->setFrameShape(QFrame::StyledPanel);
    large->setFrameShadow(QFrame::Raised);
    large->move(20, 32);
    large->setWidth(600);
    large->setTitle(QStringLiteral("Tutelio"));
    auto *small = new KDTitleBar(&gallery);
    small->setStyleSheet(large->styleSheet());
    small->setFrameShape(QFrame::StyledPanel);
    small->setFrameShadow(QFrame::Raised);
    small->move(660, 32);
    small->setWidth(278);
    small->setSmallLayout();

    // Push buttons: the message box's image buttons and a plain one.
    caption(&gallery, QStringLiteral("KDPushButton"), 20, 86);
    const char *styles[][2] = {{"Button_OK_Static", "Oui"},
                               {"Button_OK_Click", "Oui (pressé)"},
                               {"Button_CANCEL_Static", "Annuler"},
                               {"Button_CANCEL_Click", "Annuler (pressé)"}};
    int x = 20;
    for (const auto &style : styles) {
        auto *button = new KDPushButton(&gallery);
        button->setObjectName(QStringLiteral("galleryButton"));
        button->setFont(QFont(QStringLiteral("Arial"), 10));
        button->setStyleSheet(QStringLiteral("QPushButton#galleryButton{color:rgb(255,255,255);"
                                             "background-image:url(:/images/")
                              + QLatin1String(style[0]) + QStringLiteral(".png)}"));
        button->setText(QString::fromUtf8(style[1]));
        button->setGeometry(x, 106, 130, 30);
        x += 145;
    }
    auto *plain = new KDPushButton(&gallery);
    plain->setText(QStringLiteral("Bouton simple"));
    plain->setGeometry(x, 106, 130, 30);

    // Quota boxes, one per day as the planning pages show them.
    caption(&gallery, QStringLiteral("KDComboBoxQuota"), 20, 154);
    const char *days[] = {"Lundi", "Mardi", "Mercredi", "Jeudi", "Vendredi", "Samedi", "Dimanche"};
    for (int day = 0; day < 7; ++day) {
        auto *label = new QLabel(QString::fromUtf8(days[day]), &gallery);
        label->setFont(QFont(QStringLiteral("Arial"), 9));
        label->setGeometry(20 + day * 135, 174, 120, 16);
        auto *combo = new KDComboBoxQuota(&gallery);
        combo->setGeometry(20 + day * 135, 192, 120, 24);
        combo->setQuota(static_cast<uint8_t>(day < 5 ? day + 1 : 24 - (6 - day) * 10));
    }

    // Message boxes: information and question.
    caption(&gallery, QStringLiteral("KDMessageBox (type 0 and type 2)"), 20, 236);
    auto *info = new KDMessageBox();
    info->setMessage(QStringLiteral(
        "Le service n'est pas prêt. Veuillez redémarrer l'application ou l'ordinateur !"));
    info->setType(0, QString(), QString(), QString(), QString());
    embed(info, &gallery, 20, 256);
    auto *question = new KDMessageBox();
    question->setMessage(
        QStringLiteral("[b]Attention[bb][p]Souhaitez-vous enregistrer les modifications ?"));
    question->setType(2, QString(), QString(), QStringLiteral("Annuler les modifications"),
                      QString());
    embed(question, &gallery, 390, 256);

    // The notification pop-up with two messages and the welcome link.
    caption(&gallery, QStringLiteral("KDNotificationPopUp"), 760, 236);
    auto *popUp = new KDNotificationPopUp();
    popUp->showPopUp(u"La protection est activée", false,
                     u"Temps de surf restant : 30 minutes pour Léa, pensez à enregistrer");
    embed(popUp, &gallery, 760, 256);
    auto *welcome = new KDNotificationPopUp();
    welcome->showPopUp(std::u16string(), true);
    caption(&gallery, QStringLiteral("KDNotificationPopUp (accueil)"), 760, 436);
    embed(welcome, &gallery, 760, 456);

    caption(&gallery, QStringLiteral("KDNotificationPopUp (mise à jour)"), 20, 476);
    auto *update = new KDNotificationPopUp();
    update->showPopUpNewVersion(true, u"https://www.tutelio.fr/changelog.html");
    embed(update, &gallery, 20, 496);

    if (savePath.isEmpty()) {
        gallery.show();
        return app.exec();
    }
    gallery.show();
    // Let the style sheets and images settle before taking the picture.
    QTimer::singleShot(200, [&] {
        const bool saved = gallery.grab().save(savePath);
        std::fprintf(stderr, saved ? "saved %s\n" : "could not save %s\n",
                     savePath.toLocal8Bit().constData());
        app.exit(saved ? 0 : 1);
    });
    return app.exec();
}
