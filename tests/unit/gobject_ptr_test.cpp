#include "shell/gtk/gobject_ptr.h"

#include <gtest/gtest.h>

namespace vantoro::gtk {
namespace {

// A plain GObject and a view of its reference count; `gone` turns true when it is freed.
struct Probe {
    GObject* object = static_cast<GObject*>(g_object_new(G_TYPE_OBJECT, nullptr));
    bool gone = false;
    Probe() {
        g_object_weak_ref(object, +[](gpointer data, GObject*) { *static_cast<bool*>(data) = true; }, &gone);
    }
    guint refs() const { return gone ? 0 : g_atomic_int_get(&object->ref_count); }
};

TEST(GObjectPtr, adopt_takes_the_reference_and_ref_adds_one) {
    Probe probe;  // holds the one reference from g_object_new
    {
        GObjectPtr<GObject> extra = GObjectPtr<GObject>::ref(probe.object);
        EXPECT_EQ(probe.refs(), 2u);
        EXPECT_EQ(extra.get(), probe.object);
        GObjectPtr<GObject> owner = GObjectPtr<GObject>::adopt(probe.object);
        EXPECT_EQ(probe.refs(), 2u);
    }
    EXPECT_TRUE(probe.gone);
    EXPECT_FALSE(GObjectPtr<GObject>::ref(nullptr));
}

TEST(GObjectPtr, reset_and_move_release_each_reference_once) {
    Probe first, second;
    GObjectPtr<GObject> a = GObjectPtr<GObject>::adopt(first.object);
    GObjectPtr<GObject> b = std::move(a);
    EXPECT_FALSE(a);
    EXPECT_EQ(first.refs(), 1u);

    b = GObjectPtr<GObject>::adopt(second.object);  // drops the first
    EXPECT_TRUE(first.gone);
    EXPECT_EQ(second.refs(), 1u);

    GObjectPtr<GObject>& self = b;
    b = std::move(self);
    EXPECT_EQ(second.refs(), 1u);

    b.reset();
    EXPECT_TRUE(second.gone);
    EXPECT_FALSE(b);
    b.reset();  // empty: nothing to release
}

}  // namespace
}  // namespace vantoro::gtk
