#include "KDWindowStates.h"

#include <QGuiApplication>

#ifdef KD_HAVE_XCB
#include <QByteArray>
#include <QVector>
#include <cstdlib>
#include <xcb/xcb.h>

namespace {

// A connection of our own to the display the program shows on: Qt keeps its
// own to itself. Opened at the first use, kept for the program's life.
xcb_connection_t *display()
{
    static xcb_connection_t *connection = [] {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            return static_cast<xcb_connection_t *>(nullptr);
        xcb_connection_t *opened = xcb_connect(nullptr, nullptr);
        if (xcb_connection_has_error(opened)) {
            xcb_disconnect(opened);
            return static_cast<xcb_connection_t *>(nullptr);
        }
        return opened;
    }();
    return connection;
}

xcb_atom_t atom(xcb_connection_t *connection, const char *name)
{
    xcb_intern_atom_reply_t *reply = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, static_cast<uint16_t>(qstrlen(name)), name),
        nullptr);
    const xcb_atom_t value = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    return value;
}

QVector<xcb_atom_t> atomList(xcb_connection_t *connection, xcb_window_t window, xcb_atom_t property)
{
    QVector<xcb_atom_t> atoms;
    xcb_get_property_reply_t *reply = xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, window, property, XCB_ATOM_ATOM, 0, 1024),
        nullptr);
    if (reply && reply->format == 32 && reply->type == XCB_ATOM_ATOM) {
        const auto *data = static_cast<const xcb_atom_t *>(xcb_get_property_value(reply));
        for (uint32_t i = 0; i < reply->value_len; ++i)
            atoms.append(data[i]);
    }
    std::free(reply);
    return atoms;
}

} // namespace

namespace KD {

bool isWithdrawn(WId window)
{
    xcb_connection_t *connection = display();
    if (!connection || !window)
        return true;
    // ICCCM: the manager sets WM_STATE while it manages a window and takes
    // it away (or sets it to WithdrawnState, 0) once it has let it go.
    const xcb_atom_t wmState = atom(connection, "WM_STATE");
    xcb_get_property_reply_t *reply = xcb_get_property_reply(
        connection,
        xcb_get_property(connection, 0, static_cast<xcb_window_t>(window), wmState, wmState, 0, 1),
        nullptr);
    bool withdrawn = true;
    if (reply && reply->format == 32 && reply->value_len >= 1)
        withdrawn = *static_cast<const uint32_t *>(xcb_get_property_value(reply)) == 0;
    std::free(reply);
    return withdrawn;
}

void askNoticeStates(WId window)
{
    xcb_connection_t *connection = display();
    if (!connection || !window)
        return;
    const auto xcbWindow = static_cast<xcb_window_t>(window);
    const xcb_atom_t netWmState = atom(connection, "_NET_WM_STATE");
    // Qt adds its own states to the ones it finds on the window when it maps
    // it, so these stay.
    QVector<xcb_atom_t> states = atomList(connection, xcbWindow, netWmState);
    for (const char *name :
         {"_NET_WM_STATE_ABOVE", "_NET_WM_STATE_SKIP_TASKBAR", "_NET_WM_STATE_SKIP_PAGER"}) {
        const xcb_atom_t state = atom(connection, name);
        if (state != XCB_ATOM_NONE && !states.contains(state))
            states.append(state);
    }
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, xcbWindow, netWmState, XCB_ATOM_ATOM, 32,
                        static_cast<uint32_t>(states.size()), states.constData());
    // A round trip: the property is in place before Qt reads it to map the
    // window on its own connection.
    std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
}

} // namespace KD

#else

namespace KD {

bool isWithdrawn(WId)
{
    return true;
}

void askNoticeStates(WId) {}

} // namespace KD

#endif
