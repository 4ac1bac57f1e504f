#include "presence/base/item_data.h"

#include "foundation/json/serialization.h"
#include "foundation/log.h"
#include "presence/base/json_members.h"

void FcUnversionedItemData::NotifyDataChange() {
    if (delegate_) delegate_->OnDataChanged();
}

FcItemData::FcItemData(const JSONValue& object, const JSONSerialization& js, FcItemDataChangeDelegate* delegate) {
    delegate_ = delegate;
    valid_ = js.ExtractUint32(object, "dver", version_, Presence::kRequired);
}

void FcItemData::NotifyDataChange() {
    ++version_;
    FcUnversionedItemData::NotifyDataChange();
}

void FcItemData::InternalSerialize(JSONValue& object, NorvastaMemoryPoolAllocator& allocator) const {
    Presence::MemberWriter{object, allocator}.Unsigned("dver", version_);
}

bool FcItemData::MergeVersion(FcItemData& update, const char* logModule) {
    if (update.version_ != 0 && update.version_ <= version_) {
        if (update.version_ != version_) {
            FC_LOG(4, logModule, "late version mismatch: " << version_ << ", " << update.version_);
        }
        return false;
    }
    std::swap(version_, update.version_);
    return true;
}
