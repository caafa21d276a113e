#pragma once
// A test that compares pixels or text extents draws with a font it chooses
// itself: DejaVu Sans (package fonts-dejavu-core) loaded from its file and
// made the application's font for the life of this object, whatever fonts
// and default families the machine has.

#include <QApplication>
#include <QFont>
#include <QFontDatabase>
#include <QString>

namespace qbtest {

inline constexpr const char* kDejaVuFolder = "/usr/share/fonts/truetype/dejavu/";

// Loads the DejaVu files once; false when one is missing.
inline bool LoadDejaVu()
{
    static const bool ok = [] {
        bool all = true;
        for (const char* file : {"DejaVuSans.ttf", "DejaVuSans-Bold.ttf", "DejaVuSans-Oblique.ttf",
                                 "DejaVuSansMono.ttf", "DejaVuSerif.ttf"})
            all = QFontDatabase::addApplicationFont(QString::fromLatin1(kDejaVuFolder) + QString::fromLatin1(file)) >= 0 &&
                  all;
        return all;
    }();
    return ok;
}

class PinnedFont {
public:
    explicit PinnedFont(int pointSize = 9, const char* family = "DejaVu Sans") : old_(QApplication::font())
    {
        loaded_ = LoadDejaVu();
        QFont font(QString::fromLatin1(family));
        font.setPointSize(pointSize);
        // Light (vertical) hinting as fontconfig's default gives; a scaled
        // screen would otherwise turn hinting off.
        font.setHintingPreference(QFont::PreferVerticalHinting);
        QApplication::setFont(font);
    }
    ~PinnedFont() { QApplication::setFont(old_); }
    PinnedFont(const PinnedFont&) = delete;
    PinnedFont& operator=(const PinnedFont&) = delete;
    bool Loaded() const { return loaded_; }

private:
    QFont old_;
    bool loaded_ = false;
};

} // namespace qbtest
