// An input field with its own error line under it: a plain line edit whose
// border turns red while the error shows, and a right-aligned message.
#pragma once

#include <QFrame>
#include <QLabel>
#include <QLineEdit>

class KDErrorCheckingLineEdit : public QFrame
{
    Q_OBJECT

public:
    explicit KDErrorCheckingLineEdit(QWidget *parent = nullptr);

    void showError();
    void hideError();
    // Exactly as typed.
    QString text() const;
    void setPlaceholderText(const QString &text);
    void clear();
    void focusLineEdit();

signals:
    void lineEditChanged(QString text);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void placeParts();
    void setBorderColor(int paletteIndex);

    QLineEdit lineEdit;
    QLabel labelError;
};
