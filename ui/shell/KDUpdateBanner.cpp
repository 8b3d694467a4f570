/*
 * Shows, folds and hides the update panel, and shifts the window's other direct children to make
 * room for it. reset, setShown and toggle set the panel's state; setShown and toggle then call
 * place, which compares the space wanted with the offset already applied and moves things by the
 * difference.
 */
#include "KDUpdateBanner.h"

#include "KDLanguage.h"
#include "KDMessageBox.h"

#include <QAbstractButton>
#include <QWidget>

namespace {

constexpr int kExpandedHeight = 80;
constexpr int kFoldedHeight = 20;

} // namespace

// baseHeight is taken once, so construct this before anything has enlarged the window.
KDUpdateBanner::KDUpdateBanner(QWidget *window, QWidget *panel, QAbstractButton *arrow,
                               QWidget *titleBar, QWidget *border)
    : window(window)
    , panel(panel)
    , arrow(arrow)
    , titleBar(titleBar)
    , border(border)
    , baseHeight(window->height())
{
}

void KDUpdateBanner::reset()
{
    // The panel's looks are the form's; its size and arrow follow its state.
    panel->resize(window->width(), kExpandedHeight);
    arrow->setText(QString(QChar(0x25B2)));
    expanded = true;
    panel->hide();
}

void KDUpdateBanner::setShown(bool shown)
{
    panel->setVisible(shown);
    place();
}

void KDUpdateBanner::toggle()
{
    if (expanded) {
        panel->resize(window->width(), kFoldedHeight);
        arrow->setText(QString(QChar(0x25BC)));
    } else {
        panel->resize(window->width(), kExpandedHeight);
        arrow->setText(QString(QChar(0x25B2)));
    }
    expanded = !expanded;
    place();
}

// Working by difference makes repeated calls harmless. Showing the unfolded panel shifts by 80 - 0
// = 80, folding by 20 - 80 = -60, hiding the strip by 0 - 20 = -20.
void KDUpdateBanner::place()
{
    // The banner takes its own space under the title bar: what lies below
    // it moves down by its height, and the window grows by as much.
    const int wanted = panel->isVisibleTo(window) ? panel->height() : 0;
    const int shift = wanted - offset;
    if (shift == 0)
        return;
    // Direct children only: deeper widgets move with their parents.
    for (QWidget *child : window->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly)) {
        if (child->isWindow() || child == titleBar || child == panel || child == border)
            continue;
        child->move(child->x(), child->y() + shift);
    }
    offset = wanted;
    window->setFixedSize(window->width(), baseHeight + offset);
    // Must follow setFixedSize, as it reads the new height.
    border->resize(border->width(), window->height());
    panel->raise();
}

bool KDUpdateBanner::confirmUpdate(QWidget *over)
{
    KDLanguage *texts = KDLanguage::getInstance();
    KDMessageBox box(nullptr);
    box.setMessage(texts->getCommonText(QStringLiteral("ids_confirm_install")));
    box.setType(2, QString(), QString(), texts->getCommonText(QStringLiteral("ids_NO")),
                texts->getCommonText(QStringLiteral("ids_YES")));
    box.placeOver(over);
    box.exec();
    return box.result == KDMessageBox::Yes;
}
