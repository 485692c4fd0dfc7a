// A record set, shaped after DAO's dynaset: the rows of one table that a
// DaoSelect picks, read into the members a derived class binds in
// DoFieldExchange.
//
// Opening collects the matching rowids in order; every move reads its row by
// rowid, so a row deleted meanwhile is passed over, and Update and Delete
// address the current rowid. A row added with AddNew/Update joins the end of
// the set; the current row stays where it was.
//
// Changes are found by comparing each member with the value read: Update
// writes the members that differ and the fields marked with SetFieldNull.
// After AddNew every member starts empty and null: a text left empty and a
// date left unset are stored as NULL, numbers as they stand (0 included).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "DaoField.h"
#include "DaoValue.h"
#include "OleDateTime.h"

class CDaoDatabase;
class DaoStatement;

// Collects the bindings of DoFieldExchange: column name (without brackets),
// type and member, in column order.
class CDaoFieldExchange {
public:
    // `size`: the column's width in characters; a longer text fails Update.
    void Text(const char* column, std::string& value, int32_t size);
    void Double(const char* column, double& value);
    void DateTime(const char* column, COleDateTime& value);
    void Short(const char* column, short& value);

    struct Binding {
        std::string column;
        DaoFieldType type;
        int32_t size;
        void* member;
    };

private:
    friend class CDaoRecordset;
    std::vector<Binding> bindings_;
};

enum { dbOpenDynaset = 2 };

class CDaoRecordset {
public:
    explicit CDaoRecordset(CDaoDatabase* database);
    virtual ~CDaoRecordset();

    CDaoRecordset(const CDaoRecordset&) = delete;
    CDaoRecordset& operator=(const CDaoRecordset&) = delete;

    virtual std::string GetDefaultDBName();
    virtual std::string GetDefaultSQL();
    virtual void DoFieldExchange(CDaoFieldExchange& fx) = 0;

    // Every call below throws CDaoException on failure.
    void Open(const DaoSelect& select);
    void Close();
    bool IsOpen() const { return open_; }

    bool IsBOF() const { return bof_; }
    bool IsEOF() const { return eof_; }
    // True after Delete, until the next move.
    bool IsDeleted() const { return deleted_; }
    void MoveFirst();
    void MoveNext();
    void MovePrev();
    void MoveLast();

    void AddNew();
    void Edit();
    void Update();
    void CancelUpdate();
    void Delete();

    // `field` is the address of a bound member; nullptr means every field.
    // Only between AddNew or Edit and Update.
    void SetFieldNull(const void* field, bool null = true);
    bool IsFieldNull(const void* field) const;

    int m_nFields = 0;
    int m_nDefaultType = dbOpenDynaset;

protected:
    CDaoDatabase* m_pDatabase;

private:
    using Binding = CDaoFieldExchange::Binding;
    enum class Mode { None, Edit, AddNew };
    struct FieldState {
        DaoValue read;  // the value as read (or as set by AddNew)
        bool null = false;
        bool nullRequested = false;
        bool forced = false;
    };

    void RequireOpen() const;
    void RequireCurrent() const;
    // Reads rowids_[index]; false when the row is gone.
    bool Load(size_t index);
    // Finds the next readable row from `index` in steps of `step`.
    void Seek(ptrdiff_t index, int step);
    void Restore();
    void EmptyMembers();
    size_t FieldIndex(const void* field) const;

    DaoSelect select_;
    std::vector<Binding> bindings_;
    std::vector<FieldState> fields_;
    std::vector<int64_t> rowids_;
    std::unique_ptr<DaoStatement> read_;
    std::unique_ptr<DaoStatement> insert_;  // the last AddNew's, and its SQL
    std::string insertSql_;
    ptrdiff_t pos_ = -1;
    bool open_ = false;
    bool bof_ = true;
    bool eof_ = true;
    bool deleted_ = false;
    Mode mode_ = Mode::None;
};
