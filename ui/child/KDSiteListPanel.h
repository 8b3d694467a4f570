// One of the two lists of the sites tab: its title with the count, the
// input field with its add button, and the rows of addresses with the
// cover shown while the page saves. The panel keeps the addresses as shown
// and the state of a row edit; the page decides what may enter the list.
#pragma once

#include <QStringList>
#include <QWidget>

class KDLazyRows;
class KDPushButton;
class KDURLLine;
class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;

class KDSiteListPanel : public QWidget
{
    Q_OBJECT

public:
    // The allowed list (true) or the blocked list; the widgets take the
    // object names of that list.
    explicit KDSiteListPanel(bool allowed, QWidget *parent = nullptr);

    // What a site's row may do while its list can be edited: be selected,
    // dragged and checked.
    static constexpr Qt::ItemFlags::Int RowFlags = Qt::ItemIsSelectable | Qt::ItemIsDragEnabled
                                                   | Qt::ItemIsUserCheckable | Qt::ItemIsEnabled;

    bool isAllowedList() const { return allowed; }
    QListWidget *list() const { return listWidget; }
    QLineEdit *field() const { return lineEdit; }
    KDPushButton *button() const { return addButton; }
    QLabel *overlay() const { return cover; }

    // The addresses as shown, kept sorted by rebuild().
    QStringList addresses;
    // The text of the row whose edit is in progress, taken when it starts.
    QString oldText;
    bool editing = false;
    // The last row clicked, the one whose edit the page follows; forgotten
    // when the list is rebuilt.
    QListWidgetItem *clickedItem = nullptr;

    // Sorts the addresses and shows them as rows; the list shows while it
    // is not empty, and the title shows the count. Only the rows that differ
    // from those shown are replaced (one on an add or a removal); the rows
    // kept show their address again, unselected, as new rows would.
    void rebuild();
    // The row of an item, built now if it was not seen yet; null for none.
    KDURLLine *rowOf(QListWidgetItem *item);
    // The index of the row whose widget is the given object, else -1.
    int indexOfRow(const QObject *row) const;
    // Every row that has a widget shown unselected.
    void unselectRows();
    // Enabled: every row takes the usual flags and the current item is
    // cleared; else no row can be selected and selection and focus go.
    void setRowsEnabled(bool enabled);
    // The add button on or off, with its style for that state.
    void setButtonEnabled(bool enabled);
    // Locked: the field and the button off; unlocked: the field on and the
    // button with it when the field holds text.
    void setInputLocked(bool locked);
    bool isShown() const { return !addresses.isEmpty(); }
    // The panel's height: the list grows while it shows rows.
    void arrange();
    // The growth of the list while it shows rows.
    static constexpr int kGrowth = 60;
    // The rows that have a widget now (they stay bounded by the view).
    int builtRowCount() const;

signals:
    // A row widget was built: its signals are to be connected.
    void rowCreated(KDURLLine *row);

private:
    KDURLLine *buildRow(int index);

    bool allowed;
    QLabel *title;
    QLineEdit *lineEdit;
    KDPushButton *addButton;
    QListWidget *listWidget;
    QLabel *cover;
    KDLazyRows *lazyRows;
    // The addresses the list's rows stand for, in their order.
    QStringList shownAddresses;
    QString enabledStyle;
    QString disabledStyle;
};
