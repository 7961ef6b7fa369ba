#pragma once
// HTTP header fields in arrival order, as requests bring them and answers carry them.
// Names compare without regard to ASCII case.
#include <cstddef>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vantoro {

class HeaderList {
public:
    using Entry = std::pair<std::string, std::string>;

    HeaderList() = default;
    HeaderList(std::initializer_list<Entry> entries) : items_(entries) {}

    void add(std::string name, std::string value) { items_.emplace_back(std::move(name), std::move(value)); }
    // Replaces every header of that name with one, at the end.
    void set(std::string_view name, std::string value);
    // The first header of that name, or null.
    const std::string* find(std::string_view name) const;

    const std::vector<Entry>& items() const { return items_; }
    auto begin() { return items_.begin(); }
    auto end() { return items_.end(); }
    auto begin() const { return items_.begin(); }
    auto end() const { return items_.end(); }
    std::size_t size() const { return items_.size(); }
    bool empty() const { return items_.empty(); }
    const Entry& operator[](std::size_t i) const { return items_[i]; }

    friend bool operator==(const HeaderList&, const HeaderList&) = default;

private:
    std::vector<Entry> items_;
};

}  // namespace vantoro
