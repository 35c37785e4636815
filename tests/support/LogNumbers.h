#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include "store/KorvaneSet.h"
#include "toolkit/db/Database.h"

// The NO of every QSO of the log's table that the condition selects, ascending (an index may
// hand them out in its own order).
inline std::vector<int> LogNumbersWhere(CDatabase& db, const std::string& call,
                                        const std::string& condition) {
    CKorvaneSet rows(&db);
    rows.m_strFilter = condition;
    rows.Open(CRecordset::forwardOnly, CKorvaneSet::SelectAllStatement(call), CRecordset::readOnly);
    std::vector<int> numbers;
    for (; !rows.IsEOF(); rows.MoveNext()) numbers.push_back(rows.m_record.NO);
    std::sort(numbers.begin(), numbers.end());
    return numbers;
}
