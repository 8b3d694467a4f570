// The recovery page on which the parent chooses how to prove being the
// parent: a code e-mailed to the parent's address, or the secret question.
// Once chosen, a method stays chosen for the life of the page.
#pragma once

#include <QPoint>
#include <QWidget>

namespace Ui {
class KDFPSecuritySelection;
}

namespace KD {
namespace FP {

class SecuritySelection : public QWidget
{
    Q_OBJECT

public:
    explicit SecuritySelection(QWidget *parent = nullptr);
    ~SecuritySelection() override;

    bool isEmailSelected() const;

signals:
    // Always true: a method is chosen (sent again each time the page shows).
    void selectedOption(bool chosen);

public slots:
    void selectEmailMethod(QPoint position);
    void selectQuestionAnswerMethod(QPoint position);

private slots:
    void on_pushButtonMail_clicked();
    void on_pushButtonQuestion_clicked();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void choose(bool email);
    void showImages(const char *mailImage, const char *questionImage);

    Ui::KDFPSecuritySelection *ui;
    bool emailSelected = false;
    bool optionChosen = false;
    bool mailClickRunning = false;
    bool questionClickRunning = false;
};

} // namespace FP
} // namespace KD
