#pragma once
// Objects the shell keeps on behalf of pages (images, menus and the like), by id, in one
// table for the shell and one per window and web view. Released at exit (the shell's
// start-up tells them when); never saved.
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace vantoro {

class ResourceTable {
public:
    std::uint32_t add(std::shared_ptr<void> object);
    std::shared_ptr<void> get(std::uint32_t id) const;
    bool remove(std::uint32_t id);
    void clear();
    std::size_t size() const;

private:
    mutable std::mutex mutex_;
    std::uint32_t next_id_ = 1;
    std::map<std::uint32_t, std::shared_ptr<void>> objects_;
};

class PageObjects {
public:
    ResourceTable& shell() { return shell_; }
    ResourceTable& window(const std::string& label);
    ResourceTable& webview(const std::string& label);

    void release_all();

private:
    std::mutex mutex_;  // guards the two maps, not the tables in them
    ResourceTable shell_;
    std::map<std::string, std::unique_ptr<ResourceTable>> windows_;
    std::map<std::string, std::unique_ptr<ResourceTable>> webviews_;
};

}  // namespace vantoro
