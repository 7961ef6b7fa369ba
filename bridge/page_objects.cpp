/*
 * Hands out numeric ids for shared objects and holds a reference to each until its id is removed
 * or its table cleared. PageObjects makes a table for a label on first use and returns a reference
 * to it. Each table locks a mutex of its own, separate from the one around the label maps.
 */
#include "bridge/page_objects.h"

namespace vantoro {

std::uint32_t ResourceTable::add(std::shared_ptr<void> object) {
    // Id 0 is never given out: after 4294967295 the counter wraps to 0, and the loop moves on to
    // the next id not in use.
    std::lock_guard lock(mutex_);
    while (next_id_ == 0 || objects_.contains(next_id_)) ++next_id_;
    const std::uint32_t id = next_id_++;
    objects_.emplace(id, std::move(object));
    return id;
}

std::shared_ptr<void> ResourceTable::get(std::uint32_t id) const {
    std::lock_guard lock(mutex_);
    auto it = objects_.find(id);
    // The caller gets shared ownership, so the object stays alive for it even if another thread
    // removes the id meanwhile.
    return it == objects_.end() ? nullptr : it->second;
}

bool ResourceTable::remove(std::uint32_t id) {
    std::shared_ptr<void> released;  // destroyed after the lock is let go
    // Declared after released, so it is destroyed first: an object's destructor may then use this
    // table without locking a mutex already held.
    std::lock_guard lock(mutex_);
    auto it = objects_.find(id);
    if (it == objects_.end()) return false;
    released = std::move(it->second);
    objects_.erase(it);
    return true;
}

void ResourceTable::clear() {
    std::map<std::uint32_t, std::shared_ptr<void>> released;
    {
        std::lock_guard lock(mutex_);
        released.swap(objects_);
    }
}

std::size_t ResourceTable::size() const {
    std::lock_guard lock(mutex_);
    return objects_.size();
}

namespace {
// Callers hold the mutex of the maps. The table sits behind a unique_ptr, so the reference stays
// good when other labels are added.
ResourceTable& table_for(std::map<std::string, std::unique_ptr<ResourceTable>>& tables, const std::string& label) {
    auto& slot = tables[label];
    if (!slot) slot = std::make_unique<ResourceTable>();
    return *slot;
}
}  // namespace

ResourceTable& PageObjects::window(const std::string& label) {
    std::lock_guard lock(mutex_);
    return table_for(windows_, label);
}

ResourceTable& PageObjects::webview(const std::string& label) {
    std::lock_guard lock(mutex_);
    return table_for(webviews_, label);
}

void PageObjects::release_all() {
    shell_.clear();
    std::lock_guard lock(mutex_);
    // Tables are emptied but not erased, so references handed out earlier remain valid.
    for (auto& [label, table] : windows_) table->clear();
    for (auto& [label, table] : webviews_) table->clear();
}

}  // namespace vantoro
