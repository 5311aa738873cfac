#pragma once
#include <cstddef>
#include <iterator>
#include <memory>
#include <vector>

#include "levels/Slab.h"

namespace lumo {

// The level's slabs, indexed by id. Slabs live in fixed blocks that never move, so a reference or
// pointer to a slab stays valid when the boss adds new ones mid-fight; Reserve makes room up front
// so adding them does not allocate. Copies are deep.
class SlabList {
public:
    static constexpr size_t BlockSize = 32;

    SlabList() = default;
    SlabList(const SlabList& other) { *this = other; }
    SlabList(SlabList&&) noexcept = default;
    SlabList& operator=(const SlabList& other) {
        if (this == &other) return *this;
        Clear();
        Reserve(other.count);
        for (const Slab& s : other) push_back(s);
        return *this;
    }
    SlabList& operator=(SlabList&&) noexcept = default;

    size_t size() const { return count; }
    bool empty() const { return count == 0; }
    Slab& operator[](size_t i) { return blocks[i / BlockSize][i % BlockSize]; }
    const Slab& operator[](size_t i) const { return blocks[i / BlockSize][i % BlockSize]; }
    Slab& front() { return (*this)[0]; }
    const Slab& front() const { return (*this)[0]; }
    Slab& back() { return (*this)[count - 1]; }
    const Slab& back() const { return (*this)[count - 1]; }

    // Room for n slabs in all without another allocation.
    void Reserve(size_t n) {
        const size_t need = (n + BlockSize - 1) / BlockSize;
        blocks.reserve(need);
        while (blocks.size() < need) blocks.push_back(std::make_unique<Slab[]>(BlockSize));
    }
    Slab& emplace_back() {
        Reserve(count + 1);
        Slab& s = (*this)[count++];
        s = Slab{};
        return s;
    }
    void push_back(const Slab& s) { emplace_back() = s; }
    void Clear() { count = 0; }

    template <typename List, typename Item>
    class Iter {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = Slab;
        using difference_type = std::ptrdiff_t;
        using pointer = Item*;
        using reference = Item&;
        Iter() = default;
        Iter(List* l, size_t i) : list(l), at(i) {}
        Item& operator*() const { return (*list)[at]; }
        Item* operator->() const { return &(*list)[at]; }
        Iter& operator++() {
            at++;
            return *this;
        }
        Iter operator++(int) {
            Iter old = *this;
            at++;
            return old;
        }
        bool operator==(const Iter& o) const { return at == o.at; }

    private:
        List* list = nullptr;
        size_t at = 0;
    };
    using iterator = Iter<SlabList, Slab>;
    using const_iterator = Iter<const SlabList, const Slab>;
    iterator begin() { return {this, 0}; }
    iterator end() { return {this, count}; }
    const_iterator begin() const { return {this, 0}; }
    const_iterator end() const { return {this, count}; }

private:
    std::vector<std::unique_ptr<Slab[]>> blocks;
    size_t count = 0;
};

}  // namespace lumo
