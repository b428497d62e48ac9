/*
 * Loads icon resources into a cache that owns them for the rest of the run, and picks or combines
 * their images. Handles are plain pointers into that cache, so callers do not free them.
 */
#include "platform/wnd/Icon.h"

#include "platform/wnd/Resources.h"

#include <QPixmap>

#include <cstdlib>
#include <map>
#include <memory>

HICON AfxLoadIconResource(UINT id) {
    static std::map<UINT, std::unique_ptr<AfxIconData>> cache;
    auto it = cache.find(id);
    if (it != cache.end()) {
        return it->second.get();
    }
    // A missing resource is not remembered, so each request for it searches again.
    const IconResource* resource = AfxFindIconResource(id);
    if (!resource) {
        return nullptr;
    }
    auto icon = std::make_unique<AfxIconData>();
    icon->id = id;
    for (const IconImage& image : resource->images) {
        QImage loaded(image.xpm);
        if (!loaded.isNull()) {
            icon->images.push_back(std::move(loaded));
        }
    }
    HICON handle = icon.get();
    cache.emplace(id, std::move(icon));
    return handle;
}

QImage AfxIconImage(HICON icon, int size) {
    if (!icon || icon->images.empty()) {
        return {};
    }
    const QImage* best = &icon->images.front();
    for (const QImage& image : icon->images) {
        // On a tie the earlier image stays: for size 24, images of 16 and 32 are both 8 away, and
        // the first listed wins.
        if (std::abs(image.width() - size) < std::abs(best->width() - size)) {
            best = &image;
        }
    }
    return *best;
}

QIcon AfxCombineIcons(HICON big, HICON small) {
    QIcon combined;
    for (HICON icon : {big, small}) {
        if (!icon) {
            continue;
        }
        for (const QImage& image : icon->images) {
            combined.addPixmap(QPixmap::fromImage(image));
        }
    }
    return combined;
}
