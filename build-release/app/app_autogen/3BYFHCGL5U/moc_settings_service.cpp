/****************************************************************************
** Meta object code from reading C++ file 'settings_service.h'
**
** Created by: The Qt Meta Object Compiler version 68 (Qt 6.4.2)
**
** WARNING! All changes made in this file will be lost!
*****************************************************************************/

#include <memory>
#include "../../../../app/services/settings_service.h"
#include <QtCore/qmetatype.h>
#if !defined(Q_MOC_OUTPUT_REVISION)
#error "The header file 'settings_service.h' doesn't include <QObject>."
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
// Five names with their offsets and lengths ahead of the characters, kept in one constant block so
// that a name can be found without a pointer to each string.
struct qt_meta_stringdata_SettingsService_t {
    uint offsetsAndSizes[10];
    char stringdata0[16];
    char stringdata1[16];
    char stringdata2[1];
    char stringdata3[17];
    char stringdata4[9];
};
// The pair array takes 40 bytes with 4-byte uints, so "toggleTimeFormat" at 33 is found at byte
// 73, with a length of 16.
#define QT_MOC_LITERAL(ofs, len) \
    uint(sizeof(qt_meta_stringdata_SettingsService_t::offsetsAndSizes) + ofs), len 
// The last string serves twice: as the name of the property and as the name of the parameter of
// toggleTimeFormat. Both refer to it as string 4.
Q_CONSTINIT static const qt_meta_stringdata_SettingsService_t qt_meta_stringdata_SettingsService = {
    {
        QT_MOC_LITERAL(0, 15),  // "SettingsService"
        QT_MOC_LITERAL(16, 15),  // "is24HourChanged"
        QT_MOC_LITERAL(32, 0),  // ""
        QT_MOC_LITERAL(33, 16),  // "toggleTimeFormat"
        QT_MOC_LITERAL(50, 8)   // "is24Hour"
    },
    "SettingsService",
    "is24HourChanged",
    "",
    "toggleTimeFormat",
    "is24Hour"
};
#undef QT_MOC_LITERAL
} // unnamed namespace

// Two methods but one signal: signals come first in the method rows, so signalCount 1 makes index
// 0 the signal and index 1 an ordinary method. Parameters start at 26; the signal uses one entry
// and toggleTimeFormat three, from 27, so the property starts at 30. Its uint(0) names
// is24HourChanged as the notify signal.
Q_CONSTINIT static const uint qt_meta_data_SettingsService[] = {

 // content:
      10,       // revision
       0,       // classname
       0,    0, // classinfo
       2,   14, // methods
       1,   30, // properties
       0,    0, // enums/sets
       0,    0, // constructors
       0,       // flags
       1,       // signalCount

 // signals: name, argc, parameters, tag, flags, initial metatype offsets
       1,    0,   26,    2, 0x06,    2 /* Public */,

 // methods: name, argc, parameters, tag, flags, initial metatype offsets
       3,    1,   27,    2, 0x02,    3 /* Public */,

 // signals: parameters
    QMetaType::Void,

 // methods: parameters
    QMetaType::Void, QMetaType::Bool,    4,

 // properties: name, type, flags
       4, QMetaType::Bool, 0x00015001, uint(0), 0,

       0        // eod
};

// Types are listed as property, class, signal, method. The method rows point to 2 for the signal's
// return type and to 3 for that of toggleTimeFormat, whose bool argument follows at 4.
Q_CONSTINIT const QMetaObject SettingsService::staticMetaObject = { {
    QMetaObject::SuperData::link<QObject::staticMetaObject>(),
    qt_meta_stringdata_SettingsService.offsetsAndSizes,
    qt_meta_data_SettingsService,
    qt_static_metacall,
    nullptr,
    qt_incomplete_metaTypeArray<qt_meta_stringdata_SettingsService_t,
        // property 'is24Hour'
        QtPrivate::TypeAndForceComplete<bool, std::true_type>,
        // Q_OBJECT / Q_GADGET
        QtPrivate::TypeAndForceComplete<SettingsService, std::true_type>,
        // method 'is24HourChanged'
        QtPrivate::TypeAndForceComplete<void, std::false_type>,
        // method 'toggleTimeFormat'
        QtPrivate::TypeAndForceComplete<void, std::false_type>,
        QtPrivate::TypeAndForceComplete<bool, std::false_type>
    >,
    nullptr
} };

// Lets the signal and toggleTimeFormat be called by index, as QML and string-based connections do,
// and lets is24Hour be read the same way.
void SettingsService::qt_static_metacall(QObject *_o, QMetaObject::Call _c, int _id, void **_a)
{
    if (_c == QMetaObject::InvokeMetaMethod) {
        auto *_t = static_cast<SettingsService *>(_o);
        (void)_t;
        switch (_id) {
        case 0: _t->is24HourChanged(); break;
        // The argument arrives as an untyped pointer in slot 1, after the slot for a return value,
        // and is read as a bool; the caller must have matched the type.
        case 1: _t->toggleTimeFormat((*reinterpret_cast< std::add_pointer_t<bool>>(_a[1]))); break;
        default: ;
        }
    } else if (_c == QMetaObject::IndexOfMethod) {
        // Only the signal can be looked up by member pointer. A pointer to toggleTimeFormat finds
        // no match and leaves the result unchanged.
        int *result = reinterpret_cast<int *>(_a[0]);
        {
            using _t = void (SettingsService::*)();
            if (_t _q_method = &SettingsService::is24HourChanged; *reinterpret_cast<_t *>(_a[1]) == _q_method) {
                *result = 0;
                return;
            }
        }
    }else if (_c == QMetaObject::ReadProperty) {
        auto *_t = static_cast<SettingsService *>(_o);
        (void)_t;
        // The getter's bool is stored straight into the caller's memory. There is no setter
        // branch, so the property is read-only through the meta object.
        void *_v = _a[0];
        switch (_id) {
        case 0: *reinterpret_cast< bool*>(_v) = _t->is24Hour(); break;
        default: break;
        }
    } else if (_c == QMetaObject::WriteProperty) {
    } else if (_c == QMetaObject::ResetProperty) {
    } else if (_c == QMetaObject::BindableProperty) {
    }
}

const QMetaObject *SettingsService::metaObject() const
{
    // Uses the run-time meta object if the instance has one, so that members added to it are
    // visible too.
    return QObject::d_ptr->metaObject ? QObject::d_ptr->dynamicMetaObject() : &staticMetaObject;
}

void *SettingsService::qt_metacast(const char *_clname)
{
    if (!_clname) return nullptr;
    // The comparison is on the text of the name, so a string from any module matches.
    if (!strcmp(_clname, qt_meta_stringdata_SettingsService.stringdata0))
        return static_cast<void*>(this);
    return QObject::qt_metacast(_clname);
}

int SettingsService::qt_metacall(QMetaObject::Call _c, int _id, void **_a)
{
    // The base class must go first, since ids are numbered from QObject downwards through the
    // subclasses.
    _id = QObject::qt_metacall(_c, _id, _a);
    if (_id < 0)
        return _id;
    if (_c == QMetaObject::InvokeMetaMethod) {
        if (_id < 2)
            qt_static_metacall(this, _c, _id, _a);
        // Covers the signal and the method together. Id 1 calls toggleTimeFormat and becomes -1;
        // id 2 runs nothing here and goes on as 0.
        _id -= 2;
    } else if (_c == QMetaObject::RegisterMethodArgumentMetaType) {
        if (_id < 2)
            *reinterpret_cast<QMetaType *>(_a[0]) = QMetaType();
        _id -= 2;
    }else if (_c == QMetaObject::ReadProperty || _c == QMetaObject::WriteProperty
            || _c == QMetaObject::ResetProperty || _c == QMetaObject::BindableProperty
            || _c == QMetaObject::RegisterPropertyMetaType) {
        qt_static_metacall(this, _c, _id, _a);
        // One property, so one id is taken off; adding a property to the table means raising this
        // number as well.
        _id -= 1;
    }
    return _id;
}

// SIGNAL 0
void SettingsService::is24HourChanged()
{
    // Carries no value, so a receiver has to read is24Hour to learn the new setting.
    QMetaObject::activate(this, &staticMetaObject, 0, nullptr);
}
QT_WARNING_POP
QT_END_MOC_NAMESPACE
