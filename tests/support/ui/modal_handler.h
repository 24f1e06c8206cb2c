#pragma once
#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QTimer>
#include <functional>
#include <memory>

// Runs `act` on the next modal dialog once it is up. If none comes within
// the deadline, `missed` is set, so the test fails instead of hanging.
struct ModalHandler {
    bool missed = false;
    bool handled = false;
    void on_next_modal(std::function<void(QDialog*)> act, int deadline_ms = 10000)
    {
        auto* poll = new QTimer;
        auto deadline = std::make_shared<QElapsedTimer>();
        deadline->start();
        QObject::connect(poll, &QTimer::timeout, poll, [=, this] {
            if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
                poll->stop();
                poll->deleteLater();
                handled = true;
                act(dialog);
            } else if (deadline->elapsed() > deadline_ms) {
                poll->stop();
                poll->deleteLater();
                missed = true;
            }
        });
        poll->start(10);
    }
};
