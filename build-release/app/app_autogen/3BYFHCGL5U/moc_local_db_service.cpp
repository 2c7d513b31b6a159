/****************************************************************************
** Meta object code from reading C++ file 'local_db_service.h'
**
** Created by: The Qt Meta Object Compiler version 68 (Qt 6.4.2)
**
** WARNING! All changes made in this file will be lost!
*****************************************************************************/

#include <memory>
#include "../../../../app/services/local_db_service.h"
#include <QtCore/qmetatype.h>
#if !defined(Q_MOC_OUTPUT_REVISION)
#error "The header file 'local_db_service.h' doesn't include <QObject>."
#elif Q_MOC_OUTPUT_REVISION != 68
#error "This file was generated using the moc from 6.4.2. It"
#error "cannot be used with the include files from this version of Qt."
#error "(The moc has changed too much.)"
#endif

#ifndef Q_CONSTINIT
#define Q_CONSTINIT
#endif

QT_BEGIN_MOC_NAMESPACE
QT_WARNING_PUSH
QT_WARNING_DISABLE_DEPRECATED
namespace {
// Seven names as offset and length pairs, then their characters. The pairs locate the strings by
// byte position, so the member order and array sizes must agree with the initializer.
struct qt_meta_stringdata_LocalDbService_t {
    uint offsetsAndSizes[14];
    char stringdata0[15];
    char stringdata1[20];
    char stringdata2[1];
    char stringdata3[6];
    char stringdata4[19];
    char stringdata5[13];
    char stringdata6[12];
};
// Adds the 14 uints that precede the characters, 56 bytes with 4-byte uints; "count" at 36
// therefore lies 92 bytes into the struct.
#define QT_MOC_LITERAL(ofs, len) \
    uint(sizeof(qt_meta_stringdata_LocalDbService_t::offsetsAndSizes) + ofs), len 
// Position is identity here: the integer table names the signals as 1 and 4, their shared
// parameter as 3 and the properties as 5 and 6. Inserting a string would shift the later numbers.
Q_CONSTINIT static const qt_meta_stringdata_LocalDbService_t qt_meta_stringdata_LocalDbService = {
    {
        QT_MOC_LITERAL(0, 14),  // "LocalDbService"
        QT_MOC_LITERAL(15, 19),  // "pendingCountChanged"
        QT_MOC_LITERAL(35, 0),  // ""
        QT_MOC_LITERAL(36, 5),  // "count"
        QT_MOC_LITERAL(42, 18),  // "failedCountChanged"
        QT_MOC_LITERAL(61, 12),  // "pendingCount"
        QT_MOC_LITERAL(74, 11)   // "failedCount"
    },
    "LocalDbService",
    "pendingCountChanged",
    "",
    "count",
    "failedCountChanged",
    "pendingCount",
    "failedCount"
};
#undef QT_MOC_LITERAL
} // unnamed namespace

// Two signal rows of six follow the 14 header entries, which puts the parameters at 26. Each
// signal needs three entries there (return type, argument type, argument name), so the second set
// starts at 29 and the properties at 32. The uint(0) and uint(1) in the property rows tie
// pendingCount and failedCount to their own change signals.
Q_CONSTINIT static const uint qt_meta_data_LocalDbService[] = {

 // content:
      10,       // revision
       0,       // classname
       0,    0, // classinfo
       2,   14, // methods
       2,   32, // properties
       0,    0, // enums/sets
       0,    0, // constructors
       0,       // flags
       2,       // signalCount

 // signals: name, argc, parameters, tag, flags, initial metatype offsets
       1,    1,   26,    2, 0x06,    3 /* Public */,
       4,    1,   29,    2, 0x06,    5 /* Public */,

 // signals: parameters
    QMetaType::Void, QMetaType::Int,    3,
    QMetaType::Void, QMetaType::Int,    3,

 // properties: name, type, flags
       5, QMetaType::Int, 0x00015001, uint(0), 0,
       6, QMetaType::Int, 0x00015001, uint(1), 0,

       0        // eod
};

// The signal rows point into this type list at 3 and 5: two properties and the class come first,
// then each signal contributes its return type and its int argument.
Q_CONSTINIT const QMetaObject LocalDbService::staticMetaObject = { {
    QMetaObject::SuperData::link<QObject::staticMetaObject>(),
    qt_meta_stringdata_LocalDbService.offsetsAndSizes,
    qt_meta_data_LocalDbService,
    qt_static_metacall,
    nullptr,
    qt_incomplete_metaTypeArray<qt_meta_stringdata_LocalDbService_t,
        // property 'pendingCount'
        QtPrivate::TypeAndForceComplete<int, std::true_type>,
        // property 'failedCount'
        QtPrivate::TypeAndForceComplete<int, std::true_type>,
        // Q_OBJECT / Q_GADGET
        QtPrivate::TypeAndForceComplete<LocalDbService, std::true_type>,
        // method 'pendingCountChanged'
        QtPrivate::TypeAndForceComplete<void, std::false_type>,
        QtPrivate::TypeAndForceComplete<int, std::false_type>,
        // method 'failedCountChanged'
        QtPrivate::TypeAndForceComplete<void, std::false_type>,
        QtPrivate::TypeAndForceComplete<int, std::false_type>
    >,
    nullptr
} };

// Carries out calls by local index for invoking a signal, finding a signal's index and reading a
// property. Write, reset and bindable requests have empty branches, so they change nothing.
void LocalDbService::qt_static_metacall(QObject *_o, QMetaObject::Call _c, int _id, void **_a)
{
    if (_c == QMetaObject::InvokeMetaMethod) {
        auto *_t = static_cast<LocalDbService *>(_o);
        (void)_t;
        switch (_id) {
        // Slot 0 of _a is reserved for a return value, so the first argument is in slot 1, as a
        // pointer to an int.
        case 0: _t->pendingCountChanged((*reinterpret_cast< std::add_pointer_t<int>>(_a[1]))); break;
        case 1: _t->failedCountChanged((*reinterpret_cast< std::add_pointer_t<int>>(_a[1]))); break;
        default: ;
        }
    } else if (_c == QMetaObject::IndexOfMethod) {
        // The two signals have the same signature, so only comparing the member pointers tells
        // them apart; with no match the result is not written.
        int *result = reinterpret_cast<int *>(_a[0]);
        {
            using _t = void (LocalDbService::*)(int );
            if (_t _q_method = &LocalDbService::pendingCountChanged; *reinterpret_cast<_t *>(_a[1]) == _q_method) {
                *result = 0;
                return;
            }
        }
        {
            using _t = void (LocalDbService::*)(int );
            if (_t _q_method = &LocalDbService::failedCountChanged; *reinterpret_cast<_t *>(_a[1]) == _q_method) {
                *result = 1;
                return;
            }
        }
    }else if (_c == QMetaObject::ReadProperty) {
        auto *_t = static_cast<LocalDbService *>(_o);
        (void)_t;
        // Both getters write their int through this pointer, so the caller's storage must be an
        // int. An unknown id leaves it untouched.
        void *_v = _a[0];
        switch (_id) {
        case 0: *reinterpret_cast< int*>(_v) = _t->pendingCount(); break;
        case 1: *reinterpret_cast< int*>(_v) = _t->failedCount(); break;
        default: break;
        }
    } else if (_c == QMetaObject::WriteProperty) {
    } else if (_c == QMetaObject::ResetProperty) {
    } else if (_c == QMetaObject::BindableProperty) {
    }
}

const QMetaObject *LocalDbService::metaObject() const
{
    // The dynamic meta object takes precedence when one is installed; otherwise the static table
    // above describes the object.
    return QObject::d_ptr->metaObject ? QObject::d_ptr->dynamicMetaObject() : &staticMetaObject;
}

void *LocalDbService::qt_metacast(const char *_clname)
{
    if (!_clname) return nullptr;
    // A match returns this object's own address; other names go on to QObject, and a null name has
    // already returned null.
    if (!strcmp(_clname, qt_meta_stringdata_LocalDbService.stringdata0))
        return static_cast<void*>(this);
    return QObject::qt_metacast(_clname);
}

int LocalDbService::qt_metacall(QMetaObject::Call _c, int _id, void **_a)
{
    // QObject consumes its ids first. What is left counts from zero within this class, and a
    // negative value ends the call here.
    _id = QObject::qt_metacall(_c, _id, _a);
    if (_id < 0)
        return _id;
    if (_c == QMetaObject::InvokeMetaMethod) {
        if (_id < 2)
            qt_static_metacall(this, _c, _id, _a);
        // Two methods are subtracted whether or not one ran: id 0 returns as -2 (handled), while
        // id 3 returns as 1 for a subclass to handle.
        _id -= 2;
    } else if (_c == QMetaObject::RegisterMethodArgumentMetaType) {
        // An empty QMetaType reports that there is no argument type to register for these methods.
        if (_id < 2)
            *reinterpret_cast<QMetaType *>(_a[0]) = QMetaType();
        _id -= 2;
    }else if (_c == QMetaObject::ReadProperty || _c == QMetaObject::WriteProperty
            || _c == QMetaObject::ResetProperty || _c == QMetaObject::BindableProperty
            || _c == QMetaObject::RegisterPropertyMetaType) {
        qt_static_metacall(this, _c, _id, _a);
        // This 2 is the number of properties, which only happens to equal the number of methods
        // above. The two must be kept in step with their own tables.
        _id -= 2;
    }
    return _id;
}

// SIGNAL 0
void LocalDbService::pendingCountChanged(int _t1)
{
    // Slot 0 is null because the signal returns nothing, and slot 1 holds the address of the
    // parameter. That address is valid only until this function returns; the cast drops const
    // because the array holds plain void pointers.
    void *_a[] = { nullptr, const_cast<void*>(reinterpret_cast<const void*>(std::addressof(_t1))) };
    QMetaObject::activate(this, &staticMetaObject, 0, _a);
}

// SIGNAL 1
void LocalDbService::failedCountChanged(int _t1)
{
    void *_a[] = { nullptr, const_cast<void*>(reinterpret_cast<const void*>(std::addressof(_t1))) };
    // The index 1 must match this signal's row in the integer table and its case in the
    // dispatcher, or other slots would run.
    QMetaObject::activate(this, &staticMetaObject, 1, _a);
}
QT_WARNING_POP
QT_END_MOC_NAMESPACE
