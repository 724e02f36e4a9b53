// SPDX-License-Identifier: Apache-2.0
#include "d3d9/vulkan/memory.h"

#include <algorithm>
#include <utility>

#include "d3d9/vulkan/result_codes.h"

namespace {

// Holds several textures of the sweep's largest frames, and is small enough that a
// device with little memory still gets a few.
constexpr VkDeviceSize kBlockSize = VkDeviceSize{32} << 20;

// Works for multiples that are not powers of two: 100 to a multiple of 64 gives 163 / 64 * 64 =
// 128, and 128 stays 128. The multiple must not be zero.
VkDeviceSize RoundUp(VkDeviceSize value, VkDeviceSize multiple) {
  return (value + multiple - 1) / multiple * multiple;
}

}  // namespace

// Buffers and optimally tiled images never share a block, so bufferImageGranularity
// never separates neighbours.
struct MemoryBlock {
  VkDevice Device;
  DeviceMemory Memory;  // unmapped by being freed
  uint32_t Type;
  // True for blocks that serve staging and shared memory, false for those that serve
  // MemoryUse::Device; Allocate matches it along with Type.
  bool Linear;
  VkDeviceSize Size;
  // Host address of the block's first byte, or null when the block was allocated for
  // MemoryUse::Device.
  void* Mapped;
  bool Coherent;
  VkDeviceSize Atom;
  BlockRanges Free;
  std::mutex* Mutex;  // the allocator's
};

// With atoms of 64 in a block of 1000, bytes 100 to 150 widen to 64 to 192, giving {64, 128}.
// Bytes 960 to 990 would widen to 1024, so the end is cut to 1000, giving {960, 40}; Vulkan
// accepts a partial atom only at the end of the allocation.
AtomRange WholeAtoms(VkDeviceSize offset, VkDeviceSize size, VkDeviceSize atom,
                     VkDeviceSize blockSize) {
  const VkDeviceSize start = offset / atom * atom;
  const VkDeviceSize end = std::min(RoundUp(offset + size, atom), blockSize);
  return {start, end - start};
}

// Emptying the other's block_ leaves one owner, so the range is given back once; the offset and
// size left behind mean nothing without a block.
MemoryRange::MemoryRange(MemoryRange&& other) noexcept
    : block_(std::exchange(other.block_, nullptr)), offset_(other.offset_), size_(other.size_) {}

// Swapping hands this object's former range to other, whose destructor gives it back. Assigning a
// range to itself changes nothing.
MemoryRange& MemoryRange::operator=(MemoryRange&& other) noexcept {
  std::swap(block_, other.block_);
  std::swap(offset_, other.offset_);
  std::swap(size_, other.size_);
  return *this;
}

// Ranges may go on any thread while another allocates, so the free list is changed under the
// allocator's mutex. The block must still exist here, which means a range has to go before its
// allocator.
MemoryRange::~MemoryRange() {
  if (block_ != nullptr) {
    std::lock_guard lock(*block_->Mutex);
    block_->Free.Give(offset_, size_);
  }
}

// Needs a range that Allocate has filled: an empty one has no block to ask. Atoms, Flush and
// Invalidate need the same.
VkDeviceMemory MemoryRange::Memory() const {
  return block_->Memory.Get();
}

void* MemoryRange::Data() const {
  return block_ != nullptr && block_->Mapped != nullptr
             ? static_cast<std::uint8_t*>(block_->Mapped) + offset_
             : nullptr;
}

VkMappedMemoryRange MemoryRange::Atoms() const {
  const AtomRange atoms = WholeAtoms(offset_, size_, block_->Atom, block_->Size);
  VkMappedMemoryRange range{VK_STRUCTURE_TYPE_MAPPED_MEMORY_RANGE};
  range.memory = block_->Memory.Get();
  range.offset = atoms.Offset;
  range.size = atoms.Size;
  return range;
}

// Call it after the host has written and before the device reads; coherent memory needs no call.
void MemoryRange::Flush() const {
  if (!block_->Coherent) {
    const VkMappedMemoryRange range = Atoms();
    vkFlushMappedMemoryRanges(block_->Device, 1, &range);
  }
}

// Call it once the device has finished writing and before the host reads, or the host may see
// stale cached bytes.
void MemoryRange::Invalidate() const {
  if (!block_->Coherent) {
    const VkMappedMemoryRange range = Atoms();
    vkInvalidateMappedMemoryRanges(block_->Device, 1, &range);
  }
}

MemoryAllocator::MemoryAllocator() = default;
MemoryAllocator::~MemoryAllocator() = default;

// Only records what Allocate works from, so it must run before the first allocation. No memory is
// taken from the device until then.
void MemoryAllocator::Create(VkDevice device, const VkPhysicalDeviceMemoryProperties& types,
                             VkDeviceSize nonCoherentAtomSize) {
  device_ = device;
  types_ = types;
  atom_ = nonCoherentAtomSize;
}

// Picks a memory type, then takes the first free range that fits in a block of that type and kind,
// and allocates a new block only when none has room.
HRESULT MemoryAllocator::Allocate(const VkMemoryRequirements& requirements, MemoryUse use,
                                  MemoryRange* range) {
  const std::optional<uint32_t> type = ChooseMemoryType(types_, requirements.memoryTypeBits, use);
  if (!type) {
    return D3DERR_NOTAVAILABLE;
  }
  const VkMemoryPropertyFlags flags = types_.memoryTypes[*type].propertyFlags;
  const bool linear = use != MemoryUse::Device;
  // The host touches staging and shared memory only (the types chosen for them are
  // host-visible).
  const bool mapped = linear;
  const bool coherent = (flags & VK_MEMORY_PROPERTY_HOST_COHERENT_BIT) != 0;
  // Ranges of memory the host caches without coherence are whole atoms, so that a
  // flush or invalidation of one never reaches into a neighbour.
  VkDeviceSize alignment = requirements.alignment;
  VkDeviceSize size = requirements.size;
  // With atoms of 64, a request for 100 bytes aligned to 16 becomes 128 bytes aligned to 64.
  if (mapped && !coherent) {
    alignment = std::max(alignment, atom_);
    size = RoundUp(size, atom_);
  }

  // Guards both the list of blocks and their free ranges, and is held through the allocation so
  // that two threads do not each add a block for want of the same room.
  std::lock_guard lock(mutex_);
  for (const std::unique_ptr<MemoryBlock>& block : blocks_) {
    if (block->Type != *type || block->Linear != linear) {
      continue;
    }
    if (const std::optional<VkDeviceSize> offset = block->Free.Take(size, alignment)) {
      *range = MemoryRange();
      range->block_ = block.get();
      range->offset_ = *offset;
      range->size_ = size;
      return D3D_OK;
    }
  }
  // A resource larger than a block gets a block of its own size.
  const VkDeviceSize blockSize = std::max(kBlockSize, RoundUp(size, alignment));
  VkMemoryAllocateInfo info{VK_STRUCTURE_TYPE_MEMORY_ALLOCATE_INFO};
  info.allocationSize = blockSize;
  info.memoryTypeIndex = *type;
  VkDeviceMemory handle;
  VkResult result = vkAllocateMemory(device_, &info, nullptr, &handle);
  if (result != VK_SUCCESS) {
    return ToHresult(result);
  }
  // The handle gets its owner at once, so a failed mapping below frees the memory on return.
  auto block = std::make_unique<MemoryBlock>(
      MemoryBlock{device_, DeviceMemory(device_, handle), *type, linear, blockSize, nullptr,
                  coherent, atom_, BlockRanges(blockSize), &mutex_});
  // The whole block is mapped once and stays mapped, because Vulkan does not allow memory to be
  // mapped again while it is mapped. Ranges find their bytes by adding their offset to this
  // address.
  if (mapped) {
    result = vkMapMemory(device_, handle, 0, VK_WHOLE_SIZE, 0, &block->Mapped);
    if (result != VK_SUCCESS) {
      return ToHresult(result);
    }
  }
  *range = MemoryRange();
  range->block_ = block.get();
  // The new block is wholly free and at least as large as the rounded size, so this take finds
  // room at its start.
  range->offset_ = *block->Free.Take(size, alignment);
  range->size_ = size;
  // Moving the unique_ptr leaves the block where it is, so the pointer stored in the range stays
  // valid, also when the vector grows later.
  blocks_.push_back(std::move(block));
  return D3D_OK;
}

HRESULT HostBuffer::Create(VkDevice device, MemoryAllocator& memory, VkDeviceSize size,
                           VkBufferUsageFlags usage, MemoryUse use) {
  VkBufferCreateInfo info{VK_STRUCTURE_TYPE_BUFFER_CREATE_INFO};
  info.size = size;
  info.usage = usage;
  info.sharingMode = VK_SHARING_MODE_EXCLUSIVE;
  VkBuffer buffer;
  VkResult result = vkCreateBuffer(device, &info, nullptr, &buffer);
  if (result != VK_SUCCESS) {
    return ToHresult(result);
  }
  // Owned from here on, so the failures below leave the buffer to be destroyed with this object.
  buffer_ = Buffer(device, buffer);
  VkMemoryRequirements requirements;
  vkGetBufferMemoryRequirements(device, buffer, &requirements);
  HRESULT hr = memory.Allocate(requirements, use, &memory_);
  if (FAILED(hr)) {
    return hr;
  }
  // The offset meets the buffer's alignment because Allocate was given the buffer's own
  // requirements.
  return ToHresult(vkBindBufferMemory(device, buffer, memory_.Memory(), memory_.Offset()));
}
