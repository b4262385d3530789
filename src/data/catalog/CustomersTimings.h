/*
 * Holds the tuning values that OnData fills in, and turns each time range into either a fresh
 * random draw or its fixed midpoint.
 */
#pragma once
#include <memory>
#include <utility>

#include "data/remote/SimpleTSVRemoteData.h"

namespace Data {

// Customer walking times and queue tuning; one table, loaded on first use from AssetPath.
class CustomersTimings : public SimpleTSVRemoteData {
public:
    using SimpleTSVRemoteData::OnData;
    static constexpr const char* AssetPath = "Data/World/CustomersTimings";

    static CustomersTimings& Instance();
    static void SetInstance(std::shared_ptr<CustomersTimings> timings);

    // Seconds, uniform in [min, max].
    float MoveToEnter() const;
    float MoveBetweenDepartments() const;
    float MoveToExit() const;
    // The averages use no random numbers, so repeated calls agree until the ranges change.
    float AvgMoveToEnter() const { return Avg(moveToEnter); }
    float AvgMoveBetweenDepartments() const { return Avg(moveBetweenDepartments); }
    float AvgMoveToExit() const { return Avg(moveToExit); }
    float BaseDepartmentChance() const { return baseDepartmentChance; }
    int DepartmentMaxQueue() const { return departmentMaxQueue; }
    int DepartmentMaxQueuePerWorker() const { return departmentMaxQueuePerWorker; }
    int CashMaxQueue() const { return cashMaxQueue; }

    void OnData(const TSVTable& table) override;

    // Pairs are min, then max. These defaults hold until a table line with the matching key
    // replaces them.
    std::pair<float, float> moveToEnter{3.f, 5.f};
    std::pair<float, float> moveBetweenDepartments{3.f, 5.f};
    std::pair<float, float> moveToExit{3.f, 5.f};
    float baseDepartmentChance = 0.2f;
    int departmentMaxQueue = 10;
    int departmentMaxQueuePerWorker = 3;
    int cashMaxQueue = 3;

private:
    // Midpoint of the range: {3, 5} gives 3 + 2 * 0.5 = 4, the mean of a uniform draw.
    static float Avg(const std::pair<float, float>& r) { return r.first + (r.second - r.first) * 0.5f; }
    static float Draw(const std::pair<float, float>& r);
};

}  // namespace Data
