/*
 * Keeps a record set as a list of rowids and reads a row afresh whenever the cursor lands on it.
 * Open collects the rowids with one query and prepares a second statement that reads a single row.
 * DoFieldExchange supplies pointers to the record set's own members, so Load writes straight into
 * them and keeps a copy of each value. Update compares the members with these copies to find what
 * to write. Cursor moves go through Seek, and a finished or cancelled edit ends in Restore, which
 * brings the current row back.
 */
#include "DaoRecordset.h"

#include <sqlite3.h>

#include "DaoConnection.h"
#include "DaoDatabase.h"
#include "DaoException.h"
#include "DaoStatement.h"
#include "JetText.h"

namespace {

constexpr const char* kFieldTooSmall =
    "The field is too small to accept the amount of data you attempted to add.";

// The member in the form it is stored in. The copy made by Load and the comparison in Update both
// use this, so an untouched member compares equal. A date that is not valid counts as NULL.
DaoValue ValueOf(const CDaoFieldExchange::Binding& b) {
    switch (b.type) {
        case dbText:
            return *static_cast<std::string*>(b.member);
        case dbDouble:
            return *static_cast<double*>(b.member);
        case dbInteger:
            return static_cast<int64_t>(*static_cast<short*>(b.member));
        case dbDate: {
            const auto& date = *static_cast<COleDateTime*>(b.member);
            if (date.GetStatus() != COleDateTime::valid) {
                return std::monostate{};
            }
            return date.ToDbText();
        }
    }
    return std::monostate{};
}

void SetEmpty(const CDaoFieldExchange::Binding& b) {
    switch (b.type) {
        case dbText:
            static_cast<std::string*>(b.member)->clear();
            break;
        case dbDouble:
            *static_cast<double*>(b.member) = 0.0;
            break;
        case dbInteger:
            *static_cast<short*>(b.member) = 0;
            break;
        case dbDate:
            *static_cast<COleDateTime*>(b.member) = COleDateTime();
            break;
    }
}

// Lets Update tell whether a member was filled in after SetFieldNull emptied it.
bool IsEmpty(const CDaoFieldExchange::Binding& b) {
    switch (b.type) {
        case dbText:
            return static_cast<std::string*>(b.member)->empty();
        case dbDouble:
            return *static_cast<double*>(b.member) == 0.0;
        case dbInteger:
            return *static_cast<short*>(b.member) == 0;
        case dbDate: {
            const auto& date = *static_cast<COleDateTime*>(b.member);
            return date.GetStatus() == COleDateTime::null || date == COleDateTime();
        }
    }
    return true;
}

// Sets the member from column `col`; true when the column is NULL.
bool ReadColumn(const CDaoFieldExchange::Binding& b, sqlite3_stmt* stmt, int col) {
    // Done first so that a NULL column does not leave the previous row's value in the member.
    SetEmpty(b);
    if (sqlite3_column_type(stmt, col) == SQLITE_NULL) {
        if (b.type == dbDate) {
            static_cast<COleDateTime*>(b.member)->SetStatus(COleDateTime::null);
        }
        return true;
    }
    switch (b.type) {
        case dbText: {
            // Fetched before the byte count, which then refers to the UTF-8 form. The explicit
            // length also keeps text with an embedded zero byte whole.
            const unsigned char* text = sqlite3_column_text(stmt, col);
            static_cast<std::string*>(b.member)
                ->assign(reinterpret_cast<const char*>(text), sqlite3_column_bytes(stmt, col));
            break;
        }
        case dbDouble:
            *static_cast<double*>(b.member) = sqlite3_column_double(stmt, col);
            break;
        // A larger number wraps: 40000 is read as -25536.
        case dbInteger:
            // 16 bits, as the field holds them.
            *static_cast<short*>(b.member) =
                static_cast<short>(static_cast<uint16_t>(sqlite3_column_int64(stmt, col)));
            break;
        case dbDate: {
            const unsigned char* text = sqlite3_column_text(stmt, col);
            *static_cast<COleDateTime*>(b.member) = COleDateTime::ParseDbText(
                std::string_view(reinterpret_cast<const char*>(text),
                                 sqlite3_column_bytes(stmt, col)));
            break;
        }
    }
    return false;
}

}  // namespace

void CDaoFieldExchange::Text(const char* column, std::string& value, int32_t size) {
    bindings_.push_back({column, dbText, size, &value});
}

void CDaoFieldExchange::Double(const char* column, double& value) {
    bindings_.push_back({column, dbDouble, 8, &value});
}

void CDaoFieldExchange::DateTime(const char* column, COleDateTime& value) {
    bindings_.push_back({column, dbDate, 8, &value});
}

void CDaoFieldExchange::Short(const char* column, short& value) {
    bindings_.push_back({column, dbInteger, 2, &value});
}

CDaoRecordset::CDaoRecordset(CDaoDatabase* database) : m_pDatabase(database) {}

CDaoRecordset::~CDaoRecordset() { Close(); }

std::string CDaoRecordset::GetDefaultDBName() { return {}; }

std::string CDaoRecordset::GetDefaultSQL() { return {}; }

// The new state is stored only after both statements have been prepared and the query has run. An
// exception before that leaves the record set closed, as Close made it.
void CDaoRecordset::Open(const DaoSelect& select) {
    Close();
    if (m_pDatabase == nullptr) {
        throw CDaoException(SQLITE_MISUSE, "the record set has no database");
    }
    sqlite3* db = m_pDatabase->Connection();
    CDaoFieldExchange fx;
    DoFieldExchange(fx);
    if (fx.bindings_.empty()) {
        throw CDaoException(SQLITE_MISUSE, "the record set binds no field");
    }
    const std::string table = QuoteIdentifier(select.table);
    std::string sql = "SELECT rowid FROM " + table;
    // The condition is SQL text taken as it is. Its values belong in select.params, which are
    // bound to the placeholders from 1 upwards.
    if (!select.where.empty()) {
        sql += " WHERE (" + select.where + ")";
    }
    sql += " ORDER BY ";
    if (!select.orderColumn.empty()) {
        sql += QuoteIdentifier(select.orderColumn) + " COLLATE " + kJetCollation + ", ";
    }
    // Breaks ties between equal texts, and is the whole order when no column is given.
    sql += "rowid";
    DaoStatement query(db, sql);
    for (size_t i = 0; i < select.params.size(); ++i) {
        query.Bind(static_cast<int>(i + 1), select.params[i]);
    }
    // The list is fixed here. Rows that others add later do not appear until the next Open, while
    // rows deleted meanwhile are skipped by Seek.
    std::vector<int64_t> rowids;
    while (query.Step()) {
        rowids.push_back(sqlite3_column_int64(query.get(), 0));
    }

    std::string read = "SELECT ";
    // Columns are selected in the order of the bindings, so one index serves the binding, its
    // FieldState and the result column.
    for (size_t i = 0; i < fx.bindings_.size(); ++i) {
        read += (i > 0 ? ", " : "") + QuoteIdentifier(fx.bindings_[i].column);
    }
    read += " FROM " + table + " WHERE rowid = ?";
    read_ = std::make_unique<DaoStatement>(db, read);

    select_ = select;
    bindings_ = std::move(fx.bindings_);
    // Must be as long as bindings_ before MoveFirst, which indexes both.
    fields_.assign(bindings_.size(), FieldState{});
    rowids_ = std::move(rowids);
    open_ = true;
    MoveFirst();
}

// Also serves as the start of Open. The bound members keep their last values, since only the
// pointers to them are dropped.
void CDaoRecordset::Close() {
    read_.reset();
    insert_.reset();
    insertSql_.clear();
    bindings_.clear();
    fields_.clear();
    rowids_.clear();
    select_ = DaoSelect{};
    pos_ = -1;
    open_ = false;
    bof_ = eof_ = true;
    deleted_ = false;
    mode_ = Mode::None;
}

void CDaoRecordset::RequireOpen() const {
    if (!open_) {
        throw CDaoException(SQLITE_MISUSE, "the record set is not open");
    }
}

void CDaoRecordset::RequireCurrent() const {
    RequireOpen();
    if (bof_ || eof_ || deleted_) {
        throw CDaoException(SQLITE_NOTFOUND, "No current record.");
    }
}

// Returns false when the row no longer exists, and then the members and their states are
// unchanged.
bool CDaoRecordset::Load(size_t index) {
    read_->Reset();
    read_->Bind(1, rowids_[index]);
    if (!read_->Step()) {
        return false;
    }
    for (size_t i = 0; i < bindings_.size(); ++i) {
        FieldState& state = fields_[i];
        state.null = ReadColumn(bindings_[i], read_->get(), static_cast<int>(i));
        // Taken from the member, not from the column. A NULL text is therefore remembered as "",
        // and Update leaves the column NULL unless the member changes.
        state.read = ValueOf(bindings_[i]);
        state.nullRequested = state.forced = false;
    }
    // Ends the read, so that the statement does not hold a lock on the database between moves.
    read_->Reset();
    return true;
}

// Looks for the nearest row that still exists, starting at index and going in the direction of
// step. With rowids 4, 7, 9 and row 7 deleted, moving on from position 0 fails at 1 and stops at
// 2. The next move gives index 3, which sets eof_ with pos_ 3, so that MovePrev returns to 2. A
// pending AddNew or Edit is dropped without being written.
void CDaoRecordset::Seek(ptrdiff_t index, int step) {
    mode_ = Mode::None;
    deleted_ = false;
    const auto count = static_cast<ptrdiff_t>(rowids_.size());
    for (; index >= 0 && index < count; index += step) {
        if (Load(static_cast<size_t>(index))) {
            pos_ = index;
            bof_ = eof_ = false;
            return;
        }
    }
    // Off either end. An empty set is at both.
    pos_ = index < 0 ? -1 : count;
    bof_ = index < 0 || count == 0;
    eof_ = index >= count || count == 0;
    EmptyMembers();
}

void CDaoRecordset::MoveFirst() {
    RequireOpen();
    Seek(0, 1);
}

void CDaoRecordset::MoveLast() {
    RequireOpen();
    // For an empty set this starts at -1, which Seek treats as being off the end.
    Seek(static_cast<ptrdiff_t>(rowids_.size()) - 1, -1);
}

void CDaoRecordset::MoveNext() {
    RequireOpen();
    if (eof_) {
        throw CDaoException(SQLITE_NOTFOUND, "No current record.");
    }
    // From before the first row pos_ is -1, so this leads to the first row.
    Seek(pos_ + 1, 1);
}

void CDaoRecordset::MovePrev() {
    RequireOpen();
    if (bof_) {
        throw CDaoException(SQLITE_NOTFOUND, "No current record.");
    }
    Seek(pos_ - 1, -1);
}

void CDaoRecordset::EmptyMembers() {
    for (size_t i = 0; i < bindings_.size(); ++i) {
        const Binding& b = bindings_[i];
        SetEmpty(b);
        // A new row stores an empty text or an unset date as NULL; numbers
        // are always stored, since 0 is a value like any other.
        if (b.type == dbDate) {
            static_cast<COleDateTime*>(b.member)->SetStatus(COleDateTime::null);
        }
        // An empty text or date equals this copy, so Update leaves it out of the INSERT unless it
        // is set or forced.
        DaoValue read = b.type == dbText || b.type == dbDate ? ValueOf(b) : DaoValue{};
        fields_[i] = FieldState{std::move(read), true, false, false};
    }
}

// Reads the current row again, which discards unsaved member values. Without a current row the
// members are emptied.
void CDaoRecordset::Restore() {
    mode_ = Mode::None;
    if (bof_ || eof_ || deleted_ || !Load(static_cast<size_t>(pos_))) {
        EmptyMembers();
    }
}

// Needs no current record, so it also works on an empty set. The cursor stays where it was.
void CDaoRecordset::AddNew() {
    RequireOpen();
    EmptyMembers();
    mode_ = Mode::AddNew;
}

void CDaoRecordset::Edit() {
    RequireCurrent();
    // Reads the row again so that Update compares with what the table holds now, not with what it
    // held when the cursor arrived.
    if (!Load(static_cast<size_t>(pos_))) {
        throw CDaoException(SQLITE_NOTFOUND, "The record was deleted.");
    }
    mode_ = Mode::Edit;
}

void CDaoRecordset::CancelUpdate() {
    RequireOpen();
    Restore();
}

void CDaoRecordset::Update() {
    RequireOpen();
    if (mode_ == Mode::None) {
        throw CDaoException(SQLITE_MISUSE, "Update without AddNew or Edit.");
    }
    // The fields to write and their values.
    std::vector<size_t> columns;
    std::vector<DaoValue> values;
    for (size_t i = 0; i < bindings_.size(); ++i) {
        const Binding& b = bindings_[i];
        const FieldState& state = fields_[i];
        DaoValue value = ValueOf(b);
        // The request for NULL holds only while the member is empty. A text set to "abc" after
        // SetFieldNull is written as "abc", but a number set to 0 still becomes NULL.
        if (state.nullRequested && IsEmpty(b)) {
            value = std::monostate{};
        } else if (value == state.read && !state.forced) {
            continue;
        }
        // The limit counts characters, not bytes. It applies only to fields about to be written,
        // so an overlong text already in the row does not block changes to other fields.
        if (const auto* text = std::get_if<std::string>(&value);
            text != nullptr && b.type == dbText && Utf8Length(*text) > static_cast<size_t>(b.size)) {
            throw CDaoException(SQLITE_TOOBIG, std::string(kFieldTooSmall) + " (" + b.column + ")");
        }
        columns.push_back(i);
        values.push_back(std::move(value));
    }

    sqlite3* db = m_pDatabase->Connection();
    const std::string table = QuoteIdentifier(select_.table);
    if (mode_ == Mode::AddNew) {
        std::string sql = "INSERT INTO " + table;
        // SQL allows no empty column list, so a row with nothing set needs this form.
        if (columns.empty()) {
            sql += " DEFAULT VALUES";
        } else {
            std::string names, marks;
            for (size_t i = 0; i < columns.size(); ++i) {
                names += (i > 0 ? ", " : "") + QuoteIdentifier(bindings_[columns[i]].column);
                marks += i > 0 ? ", ?" : "?";
            }
            sql += " (" + names + ") VALUES (" + marks + ")";
        }
        // Rows added one after another mostly set the same fields: the
        // statement is made once for them.
        if (!insert_ || insertSql_ != sql) {
            insert_.reset();
            insert_ = std::make_unique<DaoStatement>(db, sql);
            insertSql_ = sql;
        }
        // A previous insert that failed may have left the statement unfinished, and SQLite does
        // not bind values to a statement in that state.
        insert_->Reset();
        for (size_t i = 0; i < values.size(); ++i) {
            insert_->Bind(static_cast<int>(i + 1), values[i]);
        }
        insert_->Step();
        insert_->Reset();
        // The new row goes to the end of the list, whatever the sort order, and must be read
        // before another insert on this connection changes the value.
        rowids_.push_back(sqlite3_last_insert_rowid(db));
    } else if (!columns.empty()) {
        std::string sql = "UPDATE " + table + " SET ";
        for (size_t i = 0; i < columns.size(); ++i) {
            sql += (i > 0 ? ", " : "") + QuoteIdentifier(bindings_[columns[i]].column) + " = ?";
        }
        sql += " WHERE rowid = ?";
        DaoStatement update(db, sql);
        for (size_t i = 0; i < values.size(); ++i) {
            update.Bind(static_cast<int>(i + 1), values[i]);
        }
        // The rowid follows the values: with two changed fields it is parameter 3.
        update.Bind(static_cast<int>(values.size() + 1), rowids_[static_cast<size_t>(pos_)]);
        update.Step();
        // No row matched the rowid, so it was deleted after Edit had read it.
        if (sqlite3_changes(db) == 0) {
            throw CDaoException(SQLITE_NOTFOUND, "The record was deleted.");
        }
    }
    // Reached only on success. An exception above leaves the mode and the members alone, so the
    // caller can correct a field and call Update again, or give up with CancelUpdate.
    Restore();
}

void CDaoRecordset::Delete() {
    RequireCurrent();
    mode_ = Mode::None;
    sqlite3* db = m_pDatabase->Connection();
    DaoStatement remove(db, "DELETE FROM " + QuoteIdentifier(select_.table) + " WHERE rowid = ?");
    remove.Bind(1, rowids_[static_cast<size_t>(pos_)]);
    remove.Step();
    // The rowid stays in the list and pos_ stays on it, so MoveNext and MovePrev still find the
    // neighbours. Until such a move, RequireCurrent refuses the row.
    deleted_ = true;
}

// A field is identified by the address of its bound member, so a copy of the member is not found.
size_t CDaoRecordset::FieldIndex(const void* field) const {
    for (size_t i = 0; i < bindings_.size(); ++i) {
        if (bindings_[i].member == field) {
            return i;
        }
    }
    throw CDaoException(SQLITE_MISUSE, "not a bound field");
}

void CDaoRecordset::SetFieldNull(const void* field, bool null) {
    RequireOpen();
    if (mode_ == Mode::None) {
        throw CDaoException(SQLITE_MISUSE, "SetFieldNull without AddNew or Edit.");
    }
    // A null pointer means all fields.
    size_t first = field == nullptr ? 0 : FieldIndex(field);
    size_t last = field == nullptr ? bindings_.size() : first + 1;
    for (size_t i = first; i < last; ++i) {
        if (null) {
            SetEmpty(bindings_[i]);
        }
        fields_[i].null = null;
        fields_[i].nullRequested = null;
        // Clearing the null state makes Update write the member even if it looks unchanged. A NULL
        // number is read as 0, and without this a real 0 could not be stored in its place.
        fields_[i].forced = !null;
    }
}

bool CDaoRecordset::IsFieldNull(const void* field) const {
    RequireOpen();
    // Tells the state from the last load, AddNew or SetFieldNull. Assigning to the member does not
    // change it before Update.
    return fields_[FieldIndex(field)].null;
}
