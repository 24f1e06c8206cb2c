#pragma once
#include <QDialog>

// Every configurator window other than the main one: a modal dialog that
// takes its texts from the string table. Set_Lang runs when the window is
// created and again whenever the user picks another language.
class ConfiguratorWindow : public QDialog {
    Q_OBJECT
public:
    using QDialog::QDialog;
    virtual void Set_Lang() = 0;

protected:
    // Every showing is centred on the screen, wherever the window was left.
    void showEvent(QShowEvent* event) override;
};
