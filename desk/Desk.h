// Everything beyond the dialog itself: the features (windows, menus, tooltips,
// colour, the trap log) that follow the dialog as its watchers. The program
// gives the dialog the desk's watcher, which tells the history of the Data
// rows and then every feature; the desk also owns the context menus of the
// two lists, which each feature fills with its own entries.
#pragma once

#include "history/RowHistory.h"
#include "watch/Watchers.h"

#include <QPointer>
#include <QString>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class QMenu;
class QPoint;
class QTableWidget;

namespace desk {

enum class List { Data, Events };

// A feature makes its windows when it needs them and destroys them in
// DialogClosing at the latest: the application ends right after the dialog.
class Feature : public watch::DialogWatcher {
public:
    // Adds this feature's entries to the context menu of `list`, opened over
    // the rows that are selected now.
    virtual void FillMenu(List /*list*/, QTableWidget& /*view*/, QMenu& /*menu*/) {}
    // Watchers of its own (parts it holds, which live as long as it does)
    // that the dialog is to tell directly rather than through the feature.
    virtual std::vector<watch::DialogWatcher*> Parts() { return {}; }
};

class Desk final {
public:
    // `clock` is the row history's.
    explicit Desk(std::function<std::int64_t()> clock = history::SystemMicros);
    ~Desk();
    Desk(const Desk&) = delete;
    Desk& operator=(const Desk&) = delete;

    // Features fill menus in the order they were added. None may rely on
    // being told before another: each reads only its own state and the row
    // history, which is told before any feature.
    void Add(std::unique_ptr<Feature> feature);
    // Each Data row's history, for the features to read.
    const history::RowHistory& Rows() const { return m_rows; }
    // What the dialog is to tell (start-up options' watcher).
    watch::DialogWatcher* Watcher() { return &m_watchers; }

    // The dialog's window while it exists, else nullptr.
    QWidget* Dialog() const { return m_lists.dialog; }
    QTableWidget* View(List list) const;
    // The control of `dialog` with resource identifier `id` (res/Resource.h),
    // found by the object name the dialog's template gives it; nullptr when
    // there is none of that kind. The one way the features reach a control.
    template <typename T> static T* View(QWidget* dialog, int id) {
        return dialog != nullptr ? dialog->findChild<T*>(ControlName(id)) : nullptr;
    }
    // The context menu `list` would show now (nullptr without the dialog).
    std::unique_ptr<QMenu> MenuFor(List list);

private:
    static QString ControlName(int id);

    // Puts the menus on the lists when the dialog is ready, forgets it at the end.
    struct Lists final : watch::DialogWatcher {
        explicit Lists(Desk& owner) : desk(owner) {}
        void DialogReady(QWidget* window) override;
        void DialogClosing() override { dialog = nullptr; }
        Desk& desk;
        QPointer<QWidget> dialog;
    };

    void ShowMenu(List list, const QPoint& at);

    Lists m_lists{*this};
    history::RowHistory m_rows;
    std::vector<std::unique_ptr<Feature>> m_features;
    watch::Watchers m_watchers;
};

} // namespace desk
