/****************************************************************************
** Meta object code from reading C++ file 'auth_service.h'
**
** Created by: The Qt Meta Object Compiler version 68 (Qt 6.4.2)
**
** WARNING! All changes made in this file will be lost!
*****************************************************************************/

#include <memory>
#include "../../../../app/services/auth_service.h"
#include <QtCore/qmetatype.h>
#if !defined(Q_MOC_OUTPUT_REVISION)
#error "The header file 'auth_service.h' doesn't include <QObject>."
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
// Names used by the meta object, laid out as five offset and length pairs followed directly by the
// characters. Each array is one byte longer than its recorded length, for the terminating null.
struct qt_meta_stringdata_AuthService_t {
    uint offsetsAndSizes[10];
    char stringdata0[12];
    char stringdata1[19];
    char stringdata2[1];
    char stringdata3[15];
    char stringdata4[8];
};
// Offsets count from the start of the struct, so the size of the pair array is added. With 4-byte
// uints that is 40 bytes, which puts "profileChanged" at 40 + 32 = 72.
#define QT_MOC_LITERAL(ofs, len) \
    uint(sizeof(qt_meta_stringdata_AuthService_t::offsetsAndSizes) + ofs), len 
// The integer table below refers to these strings by position, so their order is fixed: 1 and 3
// are the signals, 4 is the property. Each offset is the previous one plus length plus one, as in
// 12 + 18 + 1 = 31.
Q_CONSTINIT static const qt_meta_stringdata_AuthService_t qt_meta_stringdata_AuthService = {
    {
        QT_MOC_LITERAL(0, 11),  // "AuthService"
        QT_MOC_LITERAL(12, 18),  // "currentUserChanged"
        QT_MOC_LITERAL(31, 0),  // ""
        QT_MOC_LITERAL(32, 14),  // "profileChanged"
        QT_MOC_LITERAL(47, 7)   // "profile"
    },
    "AuthService",
    "currentUserChanged",
    "",
    "profileChanged",
    "profile"
};
#undef QT_MOC_LITERAL
} // unnamed namespace

// The header gives a count and a start index for each section. Its 14 entries are followed by two
// signal rows of six, so parameters start at 26 and 27 and properties at 28. The property row's
// uint(1) names its notify signal by local index, here profileChanged.
Q_CONSTINIT static const uint qt_meta_data_AuthService[] = {

 // content:
      10,       // revision
       0,       // classname
       0,    0, // classinfo
       2,   14, // methods
       1,   28, // properties
       0,    0, // enums/sets
       0,    0, // constructors
       0,       // flags
       2,       // signalCount

 // signals: name, argc, parameters, tag, flags, initial metatype offsets
       1,    0,   26,    2, 0x06,    2 /* Public */,
       3,    0,   27,    2, 0x06,    3 /* Public */,

 // signals: parameters
    QMetaType::Void,
    QMetaType::Void,

 // properties: name, type, flags
       4, QMetaType::QJsonObject, 0x00015001, uint(1), 0,

       0        // eod
};

// The order of the type list matters, because the signal rows hold offsets into it: 0 is the
// property, 1 the class, 2 and 3 the return types of the two signals.
Q_CONSTINIT const QMetaObject AuthService::staticMetaObject = { {
    QMetaObject::SuperData::link<QObject::staticMetaObject>(),
    qt_meta_stringdata_AuthService.offsetsAndSizes,
    qt_meta_data_AuthService,
    qt_static_metacall,
    nullptr,
    qt_incomplete_metaTypeArray<qt_meta_stringdata_AuthService_t,
        // property 'profile'
        QtPrivate::TypeAndForceComplete<QJsonObject, std::true_type>,
        // Q_OBJECT / Q_GADGET
        QtPrivate::TypeAndForceComplete<AuthService, std::true_type>,
        // method 'currentUserChanged'
        QtPrivate::TypeAndForceComplete<void, std::false_type>,
        // method 'profileChanged'
        QtPrivate::TypeAndForceComplete<void, std::false_type>
    >,
    nullptr
} };

// Entry point for calls by index. Ids are local to this class, with the base class's ids already
// subtracted, and the meaning of _a depends on the kind of call.
void AuthService::qt_static_metacall(QObject *_o, QMetaObject::Call _c, int _id, void **_a)
{
    if (_c == QMetaObject::InvokeMetaMethod) {
        auto *_t = static_cast<AuthService *>(_o);
        (void)_t;
        switch (_id) {
        case 0: _t->currentUserChanged(); break;
        case 1: _t->profileChanged(); break;
        default: ;
        }
    } else if (_c == QMetaObject::IndexOfMethod) {
        // Reverse lookup, from a pointer to a signal to its local index. When neither signal
        // matches, the result is left as the caller set it.
        int *result = reinterpret_cast<int *>(_a[0]);
        {
            using _t = void (AuthService::*)();
            if (_t _q_method = &AuthService::currentUserChanged; *reinterpret_cast<_t *>(_a[1]) == _q_method) {
                *result = 0;
                return;
            }
        }
        {
            using _t = void (AuthService::*)();
            if (_t _q_method = &AuthService::profileChanged; *reinterpret_cast<_t *>(_a[1]) == _q_method) {
                *result = 1;
                return;
            }
        }
    }else if (_c == QMetaObject::ReadProperty) {
        auto *_t = static_cast<AuthService *>(_o);
        (void)_t;
        // The caller supplies storage that must already hold a QJsonObject, since the value is
        // assigned and not constructed in place.
        void *_v = _a[0];
        switch (_id) {
        case 0: *reinterpret_cast< QJsonObject*>(_v) = _t->profile(); break;
        default: break;
        }
    } else if (_c == QMetaObject::WriteProperty) {
    } else if (_c == QMetaObject::ResetProperty) {
    } else if (_c == QMetaObject::BindableProperty) {
    }
    (void)_a;
}

const QMetaObject *AuthService::metaObject() const
{
    // An object that was given a dynamic meta object at run time reports that one in place of the
    // static one.
    return QObject::d_ptr->metaObject ? QObject::d_ptr->dynamicMetaObject() : &staticMetaObject;
}

void *AuthService::qt_metacast(const char *_clname)
{
    if (!_clname) return nullptr;
    // Casts by class name, compared as text; a name that differs is passed up to the base class.
    if (!strcmp(_clname, qt_meta_stringdata_AuthService.stringdata0))
        return static_cast<void*>(this);
    return QObject::qt_metacast(_clname);
}

int AuthService::qt_metacall(QMetaObject::Call _c, int _id, void **_a)
{
    // The base class takes its own ids first and returns the remainder, so 0 is the first method
    // of this class. A negative result means the call was already handled.
    _id = QObject::qt_metacall(_c, _id, _a);
    if (_id < 0)
        return _id;
    if (_c == QMetaObject::InvokeMetaMethod) {
        if (_id < 2)
            qt_static_metacall(this, _c, _id, _a);
        // Takes off this class's two methods so that a subclass can continue from zero. Id 1 emits
        // profileChanged and comes back as -1, which marks it as handled.
        _id -= 2;
    } else if (_c == QMetaObject::RegisterMethodArgumentMetaType) {
        if (_id < 2)
            *reinterpret_cast<QMetaType *>(_a[0]) = QMetaType();
        _id -= 2;
    }else if (_c == QMetaObject::ReadProperty || _c == QMetaObject::WriteProperty
            || _c == QMetaObject::ResetProperty || _c == QMetaObject::BindableProperty
            || _c == QMetaObject::RegisterPropertyMetaType) {
        qt_static_metacall(this, _c, _id, _a);
        // Properties are numbered apart from methods, and there is one here, so one is taken off
        // for every kind of property call, including those the dispatcher ignores.
        _id -= 1;
    }
    return _id;
}

// SIGNAL 0
void AuthService::currentUserChanged()
{
    // Emitting runs the connected slots by local signal index. The argument array is null because
    // the signal has neither parameters nor a return value.
    QMetaObject::activate(this, &staticMetaObject, 0, nullptr);
}

// SIGNAL 1
void AuthService::profileChanged()
{
    QMetaObject::activate(this, &staticMetaObject, 1, nullptr);
}
QT_WARNING_POP
QT_END_MOC_NAMESPACE
