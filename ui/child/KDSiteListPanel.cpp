#include "KDSiteListPanel.h"

#include "KDLazyRows.h"
#include "KDLineEdit.h"
#include "KDLooks.h"
#include "KDPushButton.h"
#include "KDStyle.h"
#include "KDURLLine.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QScrollBar>

namespace {

constexpr int kRowHeight = 20;
constexpr int kWidth = 650;
constexpr int kListTop = 90;
constexpr int kListHeight = 30;

// Only what is named is set: the rest comes from the page, as in a form.
QFont arial(int points, bool bold)
{
    QFont font;
    font.setFamily(QStringLiteral("Arial"));
    if (points > 0)
        font.setPointSize(points);
    if (bold)
        font.setBold(true);
    return font;
}

// White on the blue of an enabled button; a disabled one is light grey, on
// which white would be unreadable: its text is dark grey.
QString buttonStyle(const QString &name, int text, int background)
{
    return QStringLiteral("QPushButton#") + name + QStringLiteral("{border:none; color:")
           + KD::paletteText(text) + QStringLiteral(";") + QStringLiteral("background-color:")
           + KD::paletteText(background) + QStringLiteral(";}");
}

} // namespace

KDSiteListPanel::KDSiteListPanel(bool allowedList, QWidget *parent)
    : QWidget(parent), allowed(allowedList)
{
    const QString suffix = allowed ? QStringLiteral("SiteAuthorise") : QStringLiteral("SiteBlock");
    setObjectName(QStringLiteral("panel") + suffix);

    title = new QLabel(this);
    title->setObjectName(QStringLiteral("label") + suffix);
    title->setGeometry(0, 0, 150, 15);
    title->setFont(arial(10, true));
    title->setStyleSheet(QStringLiteral("color: rgb(0, 0, 0);"));
    title->setTextFormat(Qt::PlainText);

    lineEdit = new QLineEdit(this);
    lineEdit->setObjectName(QStringLiteral("lineEdit") + suffix);
    lineEdit->setGeometry(0, 20, kWidth, 30);
    lineEdit->setFont(arial(10, false));
    lineEdit->setStyleSheet(
        QStringLiteral("color: rgb(0, 0, 0);\nbackground-color: rgb(255, 255, 255);"));
    lineEdit->setMaxLength(2048);
    lineEdit->setPlaceholderText(QStringLiteral("Adresse URL"));
    KD::keepPlaceholderGrey(lineEdit);

    addButton = new KDPushButton(this);
    addButton->setObjectName(QStringLiteral("pushButton") + suffix);
    addButton->setGeometry(0, 55, 170, 30);
    addButton->setFont(arial(0, false));
    addButton->setText(QStringLiteral("Ajouter une adresse"));
    enabledStyle = buttonStyle(addButton->objectName(), 13, 1);
    disabledStyle = buttonStyle(addButton->objectName(), 9, 8);
    // Its style is set by the owner once the page has its font: a widget
    // given a style sheet keeps the font it has then.
    addButton->setEnabled(false);

    listWidget = new QListWidget(this);
    listWidget->setObjectName(QStringLiteral("listWidgetList") + suffix);
    listWidget->setGeometry(0, kListTop, kWidth, kListHeight);
    listWidget->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    listWidget->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    listWidget->setStyleSheet(QStringLiteral("QListWidget#") + listWidget->objectName()
                              + QStringLiteral("::item:selected:!active{background:")
                              + KD::paletteText(17) + QStringLiteral(";}")
                              + KD::thinScrollBarStyle());
    // A widget with a style sheet takes the application's font, not the
    // page's; the rows take theirs from the list.
    listWidget->setFont(KD::arialFont(10));
    listWidget->setContextMenuPolicy(Qt::NoContextMenu);
    listWidget->verticalScrollBar()->setContextMenuPolicy(Qt::NoContextMenu);
    // Every row is one line high: the view need not ask each for its size.
    listWidget->setUniformItemSizes(true);
    // Two views' worth of rows are built ahead of the scroll.
    lazyRows
        = new KDLazyRows(listWidget, kRowHeight, 10, [this](int index) { return buildRow(index); });

    cover = new QLabel(this);
    cover->setObjectName(allowed ? QStringLiteral("labelWListOverlay")
                                 : QStringLiteral("labelBListOverlay"));
    cover->setGeometry(0, kListTop, 47, 13);
    cover->setAttribute(Qt::WA_TranslucentBackground);
    cover->setStyleSheet(QStringLiteral("background-color: rgba(255, 255, 255, 150);"));
    cover->hide();

    arrange();
}

void KDSiteListPanel::setButtonEnabled(bool enabled)
{
    addButton->setEnabled(enabled);
    addButton->setStyleSheet(enabled ? enabledStyle : disabledStyle);
}

void KDSiteListPanel::setInputLocked(bool locked)
{
    lineEdit->setEnabled(!locked);
    if (locked)
        setButtonEnabled(false);
    else if (!addButton->isEnabled() && !lineEdit->text().isEmpty())
        setButtonEnabled(true);
}

void KDSiteListPanel::rebuild()
{
    addresses.sort(Qt::CaseSensitive);
    // An item that goes takes its pointer with it, and a rebuild forgets the
    // row clicked.
    clickedItem = nullptr;
    listWidget->clearSelection();
    const QSize size(listWidget->width(), kRowHeight);
    lazyRows->replaceRows(
        shownAddresses.size(), addresses.size(),
        [this](int oldRow, int newRow) {
            return shownAddresses.at(oldRow) == addresses.at(newRow);
        },
        [this, size](int row) {
            auto *item = new QListWidgetItem();
            item->setToolTip(KD::plainToolTip(addresses.at(row)));
            item->setSizeHint(size);
            return item;
        });
    shownAddresses = addresses;
    // A kept row may have been selected, edited or typed into.
    for (int row : lazyRows->builtRows()) {
        auto *line = qobject_cast<KDURLLine *>(listWidget->itemWidget(listWidget->item(row)));
        if (!line)
            continue;
        if (line->isSelected() || line->isEditing())
            line->setSelected(false);
        if (line->text() != addresses.at(row))
            line->setText(addresses.at(row));
    }
    lazyRows->fill();
    title->setText(
        (allowed ? QStringLiteral("Sites autorisés (") : QStringLiteral("Sites bloqués ("))
        + QString::number(addresses.size()) + QStringLiteral(")"));
}

int KDSiteListPanel::builtRowCount() const
{
    return int(lazyRows->builtRows().size());
}

KDURLLine *KDSiteListPanel::buildRow(int index)
{
    auto *row = new KDURLLine();
    row->setText(addresses.value(index));
    row->setFont(listWidget->font());
    for (QWidget *part : row->findChildren<QWidget *>())
        part->setFont(listWidget->font());
    emit rowCreated(row);
    return row;
}

KDURLLine *KDSiteListPanel::rowOf(QListWidgetItem *item)
{
    if (!item || item->listWidget() != listWidget)
        return nullptr;
    return qobject_cast<KDURLLine *>(lazyRows->widgetAt(listWidget->row(item)));
}

int KDSiteListPanel::indexOfRow(const QObject *row) const
{
    for (KDURLLine *line : listWidget->viewport()->findChildren<KDURLLine *>()) {
        if (line == row) {
            for (int i = 0; i < listWidget->count(); ++i) {
                if (listWidget->itemWidget(listWidget->item(i)) == line)
                    return i;
            }
        }
    }
    return -1;
}

void KDSiteListPanel::unselectRows()
{
    for (KDURLLine *line : listWidget->viewport()->findChildren<KDURLLine *>())
        line->setSelected(false);
}

void KDSiteListPanel::setRowsEnabled(bool enabled)
{
    for (int i = 0; i < listWidget->count(); ++i) {
        QListWidgetItem *item = listWidget->item(i);
        const Qt::ItemFlags flags
            = enabled ? item->flags() | Qt::ItemFlags(RowFlags) : Qt::ItemFlags();
        // Each change repaints its row; most rows have the flags already.
        if (item->flags() != flags)
            item->setFlags(flags);
    }
    if (enabled) {
        listWidget->setCurrentItem(nullptr);
    } else {
        listWidget->clearSelection();
        listWidget->clearFocus();
    }
}

void KDSiteListPanel::arrange()
{
    const int listHeight = kListHeight + (isShown() ? kGrowth : 0);
    listWidget->setGeometry(0, kListTop, kWidth, listHeight);
    listWidget->setVisible(isShown());
    resize(kWidth, kListTop + listHeight);
}
