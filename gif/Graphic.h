#pragma once
#include <filesystem>
#include <functional>
#include <iosfwd>
#include <memory>
#include <string>

namespace gif {

enum class ProgressStage { Starting, Running, Ending };

class Graphic;

// Progress of a long operation: stage, percent done and what is being done.
using ProgressHandler =
    std::function<void(const Graphic& sender, ProgressStage stage, int percent, const std::string& message)>;

// A picture the program can show and save: the small part of a platform graphic
// that the picture view and the saving need.
class Graphic {
public:
    Graphic() = default;
    Graphic(const Graphic&) = delete;
    Graphic& operator=(const Graphic&) = delete;
    virtual ~Graphic() = default;

    virtual int Width() const = 0;
    virtual int Height() const = 0;
    virtual void SetWidth(int width) = 0;
    virtual void SetHeight(int height) = 0;
    virtual bool Empty() const = 0;

    // Replaces this picture's content by a copy of source (nullptr clears it).
    virtual void Assign(const Graphic* source) = 0;
    virtual std::unique_ptr<Graphic> Clone() const = 0;

    virtual void SaveToStream(std::ostream& stream) const = 0;
    void SaveToFile(const std::filesystem::path& path) const;

    // Raised whenever the picture's content changes.
    std::function<void(Graphic& sender)> OnChange;
    ProgressHandler OnProgress;

protected:
    void Changed();
    void Progress(ProgressStage stage, int percent, const std::string& message) const;
};

}  // namespace gif
