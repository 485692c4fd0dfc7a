// Helpers the default head's tests share.
#pragma once

#include <algorithm>
#include <cstdint>

#include "FaceModel.h"
#include "FapScheduler.h"
#include "FapTables.h"

// The vertex of feature point group.point in MPEG-4 numbering (2.1 is group 2,
// point 1), or -1 when it is unbound.
inline int32_t FeaturePointVertex(const FaceModel& model, int32_t group, int32_t point) {
    return model.GetFeaturePointVertex(group - 1, point - 1);
}

// A viseme row as the scheduler's table holds it.
inline FapRow SchedulerViseme(int32_t viseme) {
    FapScheduler scheduler(kBuiltInFapTables);
    const int32_t* table = scheduler.GetTable(kVisemeTableBase + viseme);
    FapRow row{};
    std::copy(table, table + kFapCount, row.begin());
    return row;
}

// Deforms the model's neutral pose by the row's values; FAPs 1 and 2 are
// selectors and stay 0. False when the model refuses.
inline bool ApplyRow(FaceModel& model, const FapRow& row) {
    for (int32_t fap = 0; fap < FaceModel::kFapCount; ++fap) {
        model.SetFap(fap, fap < 2 ? 0 : row[fap]);
    }
    return model.ApplyFaps() == 1;
}
