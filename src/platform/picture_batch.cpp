#include "platform/picture_batch.h"

#include "platform/images.h"

namespace vexa {

PictureBatch::PictureBatch(std::vector<QString> paths, qreal devicePixelRatio)
    : m_paths(std::move(paths))
    , m_devicePixelRatio(devicePixelRatio)
{
}

PictureBatch::~PictureBatch()
{
    if (m_worker.joinable())
        m_worker.join();
}

void PictureBatch::start(std::function<void()> done)
{
    if (m_started || m_taken)
        return;
    m_started = true;
    // The worker alone touches m_pictures until it is joined.
    m_worker = std::thread([this, done = std::move(done)] {
        decode();
        if (done)
            done();
    });
}

std::vector<QImage> PictureBatch::take()
{
    if (m_taken)
        return {};
    m_taken = true;
    if (m_worker.joinable())
        m_worker.join();
    else
        decode();
    return std::move(m_pictures);
}

void PictureBatch::decode()
{
    m_pictures.clear();
    m_pictures.reserve(m_paths.size());
    for (const QString& path : m_paths)
        m_pictures.push_back(loadPicture(path, m_devicePixelRatio));
}

} // namespace vexa
