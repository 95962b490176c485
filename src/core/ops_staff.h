#pragma once

// The team and the branches: a facade over the store that reaches their operations
// (store.staffOps()).

#include "core/call_error.h"
#include "core/salon.h"

#include <QtCore/QString>
#include <QtCore/QStringList>

#include <qcoro/qcorotask.h>

#include <optional>

class AppStore;

// What a branch action does to a branch of the network.
enum class BranchChange {
    hide,    // out of the clients' search
    publish, // back in it
    restore, // out of the archive
    remove,  // deleted for good (only a branch without history)
};

// Each call returns the store's own task, so the facade may be a temporary.
class StaffOps {
public:
    explicit StaffOps(AppStore& store) : m_store(store) {}

    QCoro::Task<std::optional<QString>> addStaff(QString name, QString phone, QStringList services,
                                                 std::optional<Salon> salon = std::nullopt) const;
    QCoro::Task<std::optional<QString>> deleteWorker(QString workerId) const;
    QCoro::Task<bool> setWorkerRole(QString workerId, SalonRole role) const;
    QCoro::Task<std::optional<QString>> moveWorker(QString workerId, QString salonId) const;
    QCoro::Task<bool> saveWorkerPhotos(QString workerId, QStringList photos) const;
    QCoro::Task<std::optional<QString>> openBranch(QString name) const;
    QCoro::Task<std::optional<QString>> closeBranch(Salon salon, Salon moveStaffTo) const;
    // The branch action, then a synchronisation. Nothing on success; how it failed otherwise (a
    // "forbidden" refusal, with nothing sent, for a user who does not manage the branches).
    QCoro::Task<std::optional<CallError>> hideBranch(QString branchId) const;
    QCoro::Task<std::optional<CallError>> publishBranch(QString branchId) const;
    QCoro::Task<std::optional<CallError>> restoreBranch(QString branchId) const;
    QCoro::Task<std::optional<CallError>> deleteBranch(QString branchId) const;

private:
    AppStore& m_store;
};
