// One line of a child's personal site list: the address in a field that is
// read-only except during an edit, and, while the line is selected, an edit
// button and a delete button. The line neither checks nor stores addresses:
// its owner listens to editText() and deleteThis(), checks the new text and
// rolls it back with cancelEditing() when it refuses it.
#pragma once

#include <QWidget>

namespace Ui {
class KDURLLine;
}

class KDURLLine : public QWidget
{
    Q_OBJECT

public:
    explicit KDURLLine(QWidget *parent = nullptr);
    ~KDURLLine() override;

    // Shows a text; it becomes the line's text to go back to only when an
    // edit starts.
    void setText(const QString &text);
    // What the field holds, the text being typed during an edit included.
    QString text() const;
    // Unselecting ends an edit without a signal and shows the text from
    // before it again.
    void setSelected(bool value);
    bool isSelected() const { return selected; }
    void cancelEditing();
    bool isEditing() const;

signals:
    void deleteThis();
    // (true, false) when an edit starts; (false, changed) when it ends.
    void editText(bool, bool);

protected:
    void keyPressEvent(QKeyEvent *event) override;

private slots:
    void on_pushButtonDelete_clicked();
    void on_pushButtonEdit_clicked();
    void on_lineEditText_returnPressed();

private:
    void switchEditMode();
    void updateEditButton();

    Ui::KDURLLine *ui;
    bool editing;
    bool selected;
    QString currentText;
    QString restoreText;
    QString unselectedStyle;
};
