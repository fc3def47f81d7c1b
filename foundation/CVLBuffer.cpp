/*
 * Owns one malloc-family byte block, described by m_Data and m_Size, and supports copying,
 * appending, comparing and resizing it. Growth goes through ReAlloc, which throws std::bad_alloc
 * on failure and frees the block when the size is zero. Copies allocate the new block before
 * freeing the old one, so a failure leaves the target intact. Appending and C-string assignment
 * accept a source inside the buffer's own block. Size arithmetic is checked against the unsigned
 * limit before any allocation.
 */
#include "CVLBuffer.h"

#include <cstdlib>
#include <cstring>
#include <new>

// A size of 0 leaves the buffer empty, because ReAlloc(0) allocates nothing.
CVLBuffer::CVLBuffer(unsigned size)
{
    ReAlloc(size);
}

CVLBuffer::CVLBuffer(const CVLBuffer& other)
    : IVLEncryptableBuffer()
{
    // The source's own (non-virtual) view: a copy under construction has no derived type yet.
    if (other.m_Data && other.m_Size) {
        m_Data = static_cast<char*>(std::malloc(other.m_Size));
        if (!m_Data)
            throw std::bad_alloc();
        std::memcpy(m_Data, other.m_Data, other.m_Size);
        m_Size = other.m_Size;
    }
}

CVLBuffer::~CVLBuffer()
{
    std::free(m_Data);
}

CVLBuffer& CVLBuffer::operator=(const CVLBuffer& other)
{
    if (&other != this)
        CopyFrom(&other);
    return *this;
}

void CVLBuffer::CopyFrom(const CVLBuffer* other)
{
    if (other == this)
        return;
    // A null source, or one with no block or a zero size, empties this buffer.
    if (!other || !other->m_Data || other->m_Size == 0) {
        CVLBuffer::FreeBuffer();
        return;
    }
    // Allocate first so that a failure leaves this buffer as it was.
    char* block = static_cast<char*>(std::malloc(other->m_Size));
    if (!block)
        throw std::bad_alloc();
    std::memcpy(block, other->m_Data, other->m_Size);
    std::free(m_Data);
    m_Data = block;
    m_Size = other->m_Size;
}

CVLBuffer& CVLBuffer::operator=(const char* text)
{
    // A null text leaves the buffer unchanged.
    if (!text)
        return *this;
    size_t n = std::strlen(text);
    // Keeps strlen + 1 within unsigned.
    if (n >= 0xFFFFFFFFu)
        throw std::bad_alloc();
    unsigned need = static_cast<unsigned>(n) + 1;
    // Text inside our own block already fits (its NUL is in the block), so only
    // outside text can make the block grow; memmove covers the overlapping case.
    if (m_Size < need)
        CVLBuffer::ReAlloc(need);
    std::memmove(m_Data, text, need);
    return *this;
}

CVLBuffer& CVLBuffer::operator+=(const CVLBuffer& other)
{
    if (&other == this) {
        // Appending the buffer to itself goes through a copy of its bytes and size.
        CVLBuffer copy(other);
        AppendToBuffer(copy.m_Data, copy.m_Size);
    } else {
        AppendToBuffer(other.GetBufferPtr(), other.GetLength());
    }
    return *this;
}

void CVLBuffer::AppendToBuffer(const void* bytes, unsigned count)
{
    if (!bytes || count == 0)
        return;
    // Written as a subtraction so the check cannot wrap: with m_Size 0xFFFFFFF0, any count above
    // 15 throws.
    if (count > 0xFFFFFFFFu - m_Size)
        throw std::bad_alloc();
    unsigned old = m_Size;
    const char* src = static_cast<const char*>(bytes);
    // realloc may move the block, so a source inside it is kept as an offset and rebuilt
    // afterwards. For example, with m_Size 10 and count 5, ReAlloc(15) runs and the bytes land at
    // 10 to 14.
    bool inside = m_Data && src >= m_Data && src < m_Data + m_Size;
    size_t offset = inside ? static_cast<size_t>(src - m_Data) : 0;
    CVLBuffer::ReAlloc(old + count);
    if (inside)
        src = m_Data + offset;
    std::memmove(m_Data + old, src, count);
}

bool CVLBuffer::BufferCompare(const CVLBuffer& other) const
{
    if (GetBufferLength() != other.GetBufferLength())
        return false;
    // Lengths already match, so both are empty and memcmp is skipped.
    if (m_Size == 0)
        return true;
    return std::memcmp(m_Data, other.m_Data, m_Size) == 0;
}

// Takes the block as is, without copying it or freeing the current one; a null block forces the
// size to 0.
void CVLBuffer::SetBuffer(void* block, unsigned size)
{
    m_Data = static_cast<char*>(block);
    m_Size = block ? size : 0;
}

// Frees this buffer's block, takes the other's block and size, and leaves the other buffer empty.
void CVLBuffer::StealContentsFrom(CVLBuffer& other)
{
    if (&other == this)
        return;
    std::free(m_Data);
    m_Data = other.m_Data;
    m_Size = other.m_Size;
    other.m_Data = nullptr;
    other.m_Size = 0;
}

unsigned CVLBuffer::GetLength() const
{
    return m_Size;
}

unsigned CVLBuffer::GetBufferLength() const
{
    return m_Size;
}

const char* CVLBuffer::GetBufferPtr() const
{
    return m_Data;
}

char* CVLBuffer::GetNonConstBufferPtr()
{
    return m_Data;
}

bool CVLBuffer::ReAlloc(unsigned size)
{
    // Size 0 frees the block and reports false, the only false return here.
    if (size == 0) {
        std::free(m_Data);
        m_Data = nullptr;
        m_Size = 0;
        return false;
    }
    // The same size with a block already present skips realloc.
    if (size == m_Size && m_Data)
        return true;
    // realloc keeps the old block untouched when it fails.
    void* block = std::realloc(m_Data, size);
    if (!block)
        throw std::bad_alloc();
    m_Data = static_cast<char*>(block);
    m_Size = size;
    return true;
}

void CVLBuffer::ClearBuffer()
{
    // Zeroes the bytes but keeps the block and its size.
    if (m_Data && m_Size)
        std::memset(m_Data, 0, m_Size);
}

void CVLBuffer::FreeBuffer()
{
    std::free(m_Data);
    m_Data = nullptr;
    m_Size = 0;
}

bool CVLBuffer::GrowTo(unsigned size, bool keepContents)
{
    // Never shrinks; when the block is already large enough it only reports whether a block
    // exists.
    if (m_Size >= size)
        return m_Data != nullptr;
    return keepContents ? ReAlloc(size) : Alloc(size);
}

bool CVLBuffer::Alloc(unsigned size)
{
    if (size != m_Size)
        return ReAlloc(size);
    return m_Data != nullptr;
}

void CVLBuffer::dealloc_buff(void* block)
{
    std::free(block);
}
