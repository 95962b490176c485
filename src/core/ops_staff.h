#pragma once

// The team and the branches: a facade over the store that reaches their operations
// (store.staffOps()).

#include "core/salon.h"

#include <QtCore/QString>
#include <QtCore/QStringList>

#include <qcoro/qcorotask.h>

#include <optional>

class AppStore;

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

private:
    AppStore& m_store;
};
