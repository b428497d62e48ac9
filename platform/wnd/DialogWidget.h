// The Qt window behind a CDialog: turns Qt's events into the dialog's
// messages (paint, keys, close, OK and Cancel).
#pragma once

#include <QDialog>

class CDialog;

class AfxDialogWidget : public QDialog {
public:
    AfxDialogWidget(CDialog* owner, QWidget* parent, Qt::WindowFlags flags);

    // Ends the modal loop with a result (the framework's EndDialog).
    void finish(int result) { QDialog::done(result); }
    void detachOwner() { m_owner = nullptr; }

    void accept() override;
    void reject() override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    CDialog* m_owner;
};

// Builds the controls of a dialog template into a dialog window.
struct DialogTemplate;
void AfxBuildDialogControls(const DialogTemplate& dialogTemplate, QWidget* window, CDialog* owner);
// The font a template asks for, or the application's UI font at the
// template's size when the named font does not exist here.
QFont AfxDialogFont(const DialogTemplate& dialogTemplate);
