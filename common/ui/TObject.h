#pragma once

#include <QObject>

#include <functional>

namespace ag {

/// The sender of an event: every control and form of the window layer is a QObject.
using TObject = QObject;

/// An event handler: takes the sender and returns nothing. Failures leave it as exceptions,
/// which the layer's dispatch hands to the application's exception display.
using TNotifyEvent = std::function<void(TObject* Sender)>;

/// A handler that calls `handler` on `object`. The object must outlive every call.
template <class C> TNotifyEvent BindEvent(C* object, void (C::*handler)(TObject*)) {
    return [object, handler](TObject* sender) { (object->*handler)(sender); };
}

} // namespace ag
