#include "baas/BaasFile.h"

// Null data becomes empty but non-null data, so an empty new file still counts as needing upload.
BaasFile::BaasFile(const QString &name, const QByteArray &data)
    : m_name(name)
    , m_data(data.isNull() ? QByteArray("") : data)
{
}

BaasFile BaasFile::uploaded(const QString &name, const QString &url)
{
    BaasFile file;
    file.m_name = name;
    file.m_url = url;
    return file;
}
