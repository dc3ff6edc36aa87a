#pragma once

#include <QImage>
#include <QString>

#include <functional>
#include <thread>
#include <vector>

namespace vexa {

/// Pictures decoded on a worker thread while the program goes on, for pictures that are needed
/// only later (the pages the window does not show first). Whoever needs them first takes them:
/// taking waits for the worker, or decodes on the calling thread when it was never started.
class PictureBatch {
public:
    /// The pictures of `paths`, each loaded for a screen of `devicePixelRatio` (see loadPicture).
    PictureBatch(std::vector<QString> paths, qreal devicePixelRatio);
    /// Waits for the worker.
    ~PictureBatch();
    PictureBatch(const PictureBatch&) = delete;
    PictureBatch& operator=(const PictureBatch&) = delete;

    /// Starts the worker; `done` runs on it once every picture is decoded. Only the first call starts
    /// anything, and none after take().
    void start(std::function<void()> done);
    /// The pictures in the order of the paths (empty images for files that cannot be loaded). Only
    /// the first call returns them; later ones return nothing.
    std::vector<QImage> take();

private:
    void decode();

    std::vector<QString> m_paths;
    qreal m_devicePixelRatio;
    std::vector<QImage> m_pictures;
    std::thread m_worker;
    bool m_started = false;
    bool m_taken = false;
};

} // namespace vexa
