// The native form of every kernel resource, under the name the resource table gives it.
#include "kernels/native/families.h"

// Gives each kernel resource a named native form, taken from its family's template with the number
// after T in the name as the first argument. The explicit extern matters: a const at namespace
// scope has internal linkage by default, so other source files could not link to these names.
extern const D3DNATIVEPIXELSHADER kNativePS1T0 = native::kTest1<0>;
extern const D3DNATIVEPIXELSHADER kNativePS1T1 = native::kTest1<1>;
extern const D3DNATIVEPIXELSHADER kNativePS1T2 = native::kTest1<2>;
extern const D3DNATIVEPIXELSHADER kNativePS2T0 = native::kTest2<0>;
extern const D3DNATIVEPIXELSHADER kNativePS2T1 = native::kTest2<1>;
extern const D3DNATIVEPIXELSHADER kNativePS2T2 = native::kTest2<2>;
extern const D3DNATIVEPIXELSHADER kNativePS3T0 = native::kTest3<0>;
extern const D3DNATIVEPIXELSHADER kNativePS3T1 = native::kTest3<1>;
extern const D3DNATIVEPIXELSHADER kNativePS3T2 = native::kTest3<2>;
// Test4 also takes the parity of r, true for the ODD names: kNativePS4ODDT2 is <2, true>.
extern const D3DNATIVEPIXELSHADER kNativePS4EVENT0 = native::kTest4<0, false>;
extern const D3DNATIVEPIXELSHADER kNativePS4EVENT1 = native::kTest4<1, false>;
extern const D3DNATIVEPIXELSHADER kNativePS4EVENT2 = native::kTest4<2, false>;
extern const D3DNATIVEPIXELSHADER kNativePS4EVENT3 = native::kTest4<3, false>;
extern const D3DNATIVEPIXELSHADER kNativePS4ODDT0 = native::kTest4<0, true>;
extern const D3DNATIVEPIXELSHADER kNativePS4ODDT1 = native::kTest4<1, true>;
extern const D3DNATIVEPIXELSHADER kNativePS4ODDT2 = native::kTest4<2, true>;
extern const D3DNATIVEPIXELSHADER kNativePS4ODDT3 = native::kTest4<3, true>;
