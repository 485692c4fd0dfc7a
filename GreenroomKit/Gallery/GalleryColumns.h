// The columns of the gallery's tables, in order: one list that makes the
// tables, checks an opened database and binds the record classes' members.
#pragma once

#include <cstdint>
#include <span>
#include <variant>

#include "DaoField.h"
#include "DaoRecordset.h"
#include "GalleryFileType.h"

// One column bound to a member of record class R; the member's type gives
// the column's (text, double, date, 16-bit integer).
template <class R>
struct GalleryColumn {
    using Member = std::variant<std::string R::*, double R::*, COleDateTime R::*, short R::*>;
    const char* name;
    int32_t size;  // characters of a text column
    Member member;

    DaoFieldInfo Field() const {
        static constexpr DaoFieldType kTypes[] = {dbText, dbDouble, dbDate, dbInteger};
        return {name, kTypes[member.index()], size};
    }
};

// Binds every column of `columns` to its member of `record`.
template <class R, class C>
void ExchangeColumns(CDaoFieldExchange& fx, R& record, std::span<const GalleryColumn<C>> columns) {
    for (const GalleryColumn<C>& column : columns) {
        std::visit(
            [&](auto member) {
                auto& value = record.*member;
                using T = std::remove_reference_t<decltype(value)>;
                if constexpr (std::is_same_v<T, std::string>) {
                    fx.Text(column.name, value, column.size);
                } else if constexpr (std::is_same_v<T, double>) {
                    fx.Double(column.name, value);
                } else if constexpr (std::is_same_v<T, COleDateTime>) {
                    fx.DateTime(column.name, value);
                } else {
                    fx.Short(column.name, value);
                }
            },
            column.member);
    }
}

// The fields of a table in order: 14 for "HDP" and "HAP", 30 for "PVP".
std::span<const DaoFieldInfo> GalleryTableFields(GalleryFileType type);

// The three tables an opened gallery database must hold.
std::span<const DaoTableLayout> GalleryLayout();
