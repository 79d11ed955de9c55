#pragma once
// An ordered list of Shift-JIS text lines. Loading splits bytes into lines at
// CR LF, a lone CR or a lone LF; a NUL byte ends the text; a line end at the
// very end adds no empty last line. Saving writes every line followed by
// CR LF. The bytes are never converted.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace qnd {

class LineList {
public:
    // Replaces the content with the file's lines. False, with the content
    // unchanged, when the file cannot be opened or read.
    bool LoadFromFile(const std::string& path);
    // Replaces the content with the lines of bytes.
    void LoadFromBytes(std::string_view bytes);
    // Creates or replaces the file atomically; throws FileError with
    // "ファイル %s を作成できません" when it cannot.
    void SaveToFile(const std::string& path) const;
    // The bytes SaveToFile writes.
    std::string ToBytes() const;

    std::size_t Count() const { return lines_.size(); }
    bool Empty() const { return lines_.empty(); }
    // Indexed access throws std::out_of_range past the end.
    const std::string& Get(std::size_t index) const { return lines_.at(index); }
    void Put(std::size_t index, std::string line) { lines_.at(index) = std::move(line); }
    void Delete(std::size_t index);
    void Add(std::string line) { lines_.push_back(std::move(line)); }
    void Clear() { lines_.clear(); }
    // Overwrites line index in place, reusing its storage: a list refilled
    // on every keystroke then allocates only when it grows.
    void Assign(std::size_t index, std::string_view line) { lines_.at(index).assign(line); }
    // Drops the lines from count on.
    void Truncate(std::size_t count)
    {
        if (count < lines_.size())
            lines_.resize(count);
    }
    void Reserve(std::size_t count) { lines_.reserve(count); }

    // Removes every empty line and every line whose first byte is '#'.
    void RemoveCommentAndBlankLines();

    const std::vector<std::string>& Lines() const { return lines_; }
    auto begin() const { return lines_.begin(); }
    auto end() const { return lines_.end(); }

private:
    std::vector<std::string> lines_;
};

} // namespace qnd
