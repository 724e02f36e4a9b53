#include "benchmark.h"

#include <utility>

TBenchmark::TBenchmark(TUserMessages& messages, UINT adapter, TSweepOptions options)
    : FD3D9(messages),
      FKernelPass(FD3D9, adapter),
      FController(FKernelPass, FClock, std::move(options)) {
  SetFixedState(adapter);
}

TBenchmark::TBenchmark(TUserMessages& messages, ComPtr<IDirect3D9> d3d, UINT adapter,
                       TSweepOptions options)
    : FD3D9(messages, std::move(d3d)),
      FKernelPass(FD3D9, adapter),
      FController(FKernelPass, FClock, std::move(options)) {
  SetFixedState(adapter);
}

void TBenchmark::SetFixedState(UINT adapter) {
  // No window is needed offscreen.
  FD3D9.Init(nullptr, adapter);
  IDirect3DDevice9* device = FD3D9.Device();
  if (!device) {
    return;
  }
  // Pre-transformed positions: the quad is given in target pixels.
  const D3DVERTEXELEMENT9 elements[] = {
      {0, 0, D3DDECLTYPE_FLOAT4, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_POSITIONT, 0}, D3DDECL_END};
  ComPtr<IDirect3DVertexDeclaration9> declaration;
  device->CreateVertexDeclaration(elements, declaration.ReleaseAndGetAddressOf());
  device->SetVertexDeclaration(declaration.Get());  // the device keeps it

  // Stage 0 clamps; the other stages keep the defaults (wrap), which the
  // kernels rely on at the frame borders.
  device->SetSamplerState(0, D3DSAMP_ADDRESSU, D3DTADDRESS_CLAMP);
  device->SetSamplerState(0, D3DSAMP_ADDRESSV, D3DTADDRESS_CLAMP);
  device->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_POINT);
  device->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_POINT);
  device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
}
