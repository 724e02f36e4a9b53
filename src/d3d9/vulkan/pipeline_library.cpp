// SPDX-License-Identifier: Apache-2.0
#include "d3d9/vulkan/pipeline_library.h"

#include <array>

#include "d3d9/vulkan/result_codes.h"

namespace {
// Builds the Vulkan objects that pipelines for one device have in common, then makes render passes
// and graphics pipelines from them. Create must succeed first, because the later calls use its
// device, pipeline layout and vertex shader. CreatePipeline gets its render pass from
// RenderPassFor, which searches a growing list and adds an entry on a miss. Finished pipelines are
// handed to the caller, while the render passes stay with the library. Failed Vulkan calls come
// back through ToHresult and leave the output argument unwritten.
constexpr uint32_t kQuadVertexShader[] = {
#include "quad.vert.inc"
};
}  // namespace

// Builds in dependency order: the pipeline layout needs both set layouts. Each handle goes into
// its member as soon as it exists, so a later failure leaves the earlier ones owned.
HRESULT PipelineLibrary::Create(VkDevice device) {
  device_ = device;

  // A dynamic storage buffer takes its offset when the set is bound, so one set can serve
  // constants at many places in a buffer without being rewritten.
  VkDescriptorSetLayoutBinding constants{0, VK_DESCRIPTOR_TYPE_STORAGE_BUFFER_DYNAMIC, 1,
                                         VK_SHADER_STAGE_FRAGMENT_BIT, nullptr};
  VkDescriptorSetLayoutCreateInfo constantsInfo{
      VK_STRUCTURE_TYPE_DESCRIPTOR_SET_LAYOUT_CREATE_INFO};
  constantsInfo.bindingCount = 1;
  constantsInfo.pBindings = &constants;
  VkDescriptorSetLayout handle;
  VkResult result = vkCreateDescriptorSetLayout(device, &constantsInfo, nullptr, &handle);
  if (result != VK_SUCCESS) {
    return ToHresult(result);
  }
  constantsLayout_ = DescriptorSetLayout(device, handle);

  // The binding number equals the sampler stage. TextureSets::Add writes stage n to binding n, so
  // the two must change together.
  std::array<VkDescriptorSetLayoutBinding, D3DMAXSAMPLERSTAGES> stages;
  for (uint32_t stage = 0; stage < stages.size(); ++stage) {
    stages[stage] = {stage, VK_DESCRIPTOR_TYPE_COMBINED_IMAGE_SAMPLER, 1,
                     VK_SHADER_STAGE_FRAGMENT_BIT, nullptr};
  }
  VkDescriptorSetLayoutCreateInfo texturesInfo{VK_STRUCTURE_TYPE_DESCRIPTOR_SET_LAYOUT_CREATE_INFO};
  texturesInfo.bindingCount = static_cast<uint32_t>(stages.size());
  texturesInfo.pBindings = stages.data();
  result = vkCreateDescriptorSetLayout(device, &texturesInfo, nullptr, &handle);
  if (result != VK_SUCCESS) {
    return ToHresult(result);
  }
  texturesLayout_ = DescriptorSetLayout(device, handle);

  // The position in this array is the set number in shaders and bind calls: constants are set 0,
  // textures set 1.
  const VkDescriptorSetLayout sets[] = {constantsLayout_.Get(), texturesLayout_.Get()};
  // Two floats for the vertex stage, 2 * 4 = 8 bytes from offset 0. The range must match the push
  // constant block of the vertex shader and what the draws push.
  VkPushConstantRange target{VK_SHADER_STAGE_VERTEX_BIT, 0, 2 * sizeof(float)};
  VkPipelineLayoutCreateInfo layoutInfo{VK_STRUCTURE_TYPE_PIPELINE_LAYOUT_CREATE_INFO};
  layoutInfo.setLayoutCount = 2;
  layoutInfo.pSetLayouts = sets;
  layoutInfo.pushConstantRangeCount = 1;
  layoutInfo.pPushConstantRanges = &target;
  VkPipelineLayout layout;
  result = vkCreatePipelineLayout(device, &layoutInfo, nullptr, &layout);
  if (result != VK_SUCCESS) {
    return ToHresult(result);
  }
  layout_ = PipelineLayout(device, layout);

  VkShaderModuleCreateInfo vertexInfo{VK_STRUCTURE_TYPE_SHADER_MODULE_CREATE_INFO};
  // Vulkan wants the size in bytes though the code is an array of 32-bit words, hence sizeof and
  // not the element count.
  vertexInfo.codeSize = sizeof(kQuadVertexShader);
  vertexInfo.pCode = kQuadVertexShader;
  VkShaderModule vertex;
  result = vkCreateShaderModule(device, &vertexInfo, nullptr, &vertex);
  if (result != VK_SUCCESS) {
    return ToHresult(result);
  }
  vertexShader_ = ShaderModule(device, vertex);
  return D3D_OK;
}

// Both format and load op are the key: asking for one format with LOAD and then DONT_CARE makes
// two entries, and later calls for either find theirs. The handle given out is borrowed and must
// not be destroyed by the caller.
HRESULT PipelineLibrary::RenderPassFor(VkFormat format, VkAttachmentLoadOp loadOp,
                                       VkRenderPass* renderPass) {
  for (const FormatPass& known : renderPasses_) {
    if (known.Format == format && known.LoadOp == loadOp) {
      *renderPass = known.Pass.Get();
      return D3D_OK;
    }
  }
  VkAttachmentDescription target{};
  target.format = format;
  target.samples = VK_SAMPLE_COUNT_1_BIT;
  target.loadOp = loadOp;
  target.storeOp = VK_ATTACHMENT_STORE_OP_STORE;
  target.stencilLoadOp = VK_ATTACHMENT_LOAD_OP_DONT_CARE;
  target.stencilStoreOp = VK_ATTACHMENT_STORE_OP_DONT_CARE;
  // Equal initial and final layouts mean the pass makes no transition. The image must already be
  // in this layout when the pass begins, whatever the load op.
  target.initialLayout = VK_IMAGE_LAYOUT_COLOR_ATTACHMENT_OPTIMAL;
  target.finalLayout = VK_IMAGE_LAYOUT_COLOR_ATTACHMENT_OPTIMAL;
  VkAttachmentReference reference{0, VK_IMAGE_LAYOUT_COLOR_ATTACHMENT_OPTIMAL};
  VkSubpassDescription subpass{};
  subpass.pipelineBindPoint = VK_PIPELINE_BIND_POINT_GRAPHICS;
  subpass.colorAttachmentCount = 1;
  subpass.pColorAttachments = &reference;
  // Both load ops write the target at the start of the pass (DONT_CARE too), after the
  // last draw's writes; a load reads it there too.
  VkSubpassDependency afterDraws{};
  // Without an explicit external dependency Vulkan supplies one that waits for no earlier stage,
  // and a draw could overtake the previous pass's writes to the same target.
  afterDraws.srcSubpass = VK_SUBPASS_EXTERNAL;
  afterDraws.dstSubpass = 0;
  afterDraws.srcStageMask = VK_PIPELINE_STAGE_COLOR_ATTACHMENT_OUTPUT_BIT;
  afterDraws.dstStageMask = VK_PIPELINE_STAGE_COLOR_ATTACHMENT_OUTPUT_BIT;
  afterDraws.srcAccessMask = VK_ACCESS_COLOR_ATTACHMENT_WRITE_BIT;
  afterDraws.dstAccessMask =
      VK_ACCESS_COLOR_ATTACHMENT_READ_BIT | VK_ACCESS_COLOR_ATTACHMENT_WRITE_BIT;
  VkRenderPassCreateInfo info{VK_STRUCTURE_TYPE_RENDER_PASS_CREATE_INFO};
  info.attachmentCount = 1;
  info.pAttachments = &target;
  info.subpassCount = 1;
  info.pSubpasses = &subpass;
  info.dependencyCount = 1;
  info.pDependencies = &afterDraws;
  VkRenderPass handle;
  VkResult result = vkCreateRenderPass(device_, &info, nullptr, &handle);
  if (result != VK_SUCCESS) {
    return ToHresult(result);
  }
  // Stored only after creation succeeds, so a failed call leaves no entry and the next one tries
  // again.
  renderPasses_.push_back({format, loadOp, RenderPass(device_, handle)});
  *renderPass = handle;
  return D3D_OK;
}

// Everything but the pixel shader, target format and cull mode is fixed, so those three tell one
// pipeline from another. The shader module stays the caller's.
HRESULT PipelineLibrary::CreatePipeline(VkShaderModule pixelShader, VkFormat target, D3DCULL cull,
                                        Pipeline* pipeline) {
  VkRenderPass renderPass = VK_NULL_HANDLE;
  // Load ops do not count towards render pass compatibility, so a pipeline made against the LOAD
  // pass also draws in the DONT_CARE one.
  HRESULT hr = RenderPassFor(target, VK_ATTACHMENT_LOAD_OP_LOAD, &renderPass);
  if (FAILED(hr)) {
    return hr;
  }
  VkPipelineShaderStageCreateInfo stages[2] = {
      {VK_STRUCTURE_TYPE_PIPELINE_SHADER_STAGE_CREATE_INFO},
      {VK_STRUCTURE_TYPE_PIPELINE_SHADER_STAGE_CREATE_INFO}};
  stages[0].stage = VK_SHADER_STAGE_VERTEX_BIT;
  stages[0].module = vertexShader_.Get();
  stages[0].pName = "main";
  stages[1].stage = VK_SHADER_STAGE_FRAGMENT_BIT;
  stages[1].module = pixelShader;
  stages[1].pName = "main";

  // One vertex is a single vec4 at location 0, so the stride is 4 * 4 = 16 bytes. Vertex buffers
  // must be packed the same way.
  VkVertexInputBindingDescription binding{0, 4 * sizeof(float), VK_VERTEX_INPUT_RATE_VERTEX};
  VkVertexInputAttributeDescription position{0, 0, VK_FORMAT_R32G32B32A32_SFLOAT, 0};
  VkPipelineVertexInputStateCreateInfo vertexInput{
      VK_STRUCTURE_TYPE_PIPELINE_VERTEX_INPUT_STATE_CREATE_INFO};
  vertexInput.vertexBindingDescriptionCount = 1;
  vertexInput.pVertexBindingDescriptions = &binding;
  vertexInput.vertexAttributeDescriptionCount = 1;
  vertexInput.pVertexAttributeDescriptions = &position;

  VkPipelineInputAssemblyStateCreateInfo assembly{
      VK_STRUCTURE_TYPE_PIPELINE_INPUT_ASSEMBLY_STATE_CREATE_INFO};
  // A strip draws a quad from four vertices, as triangles 0-1-2 and 1-2-3, with no index buffer.
  assembly.topology = VK_PRIMITIVE_TOPOLOGY_TRIANGLE_STRIP;

  VkPipelineViewportStateCreateInfo viewport{VK_STRUCTURE_TYPE_PIPELINE_VIEWPORT_STATE_CREATE_INFO};
  // The counts are required even though both states are dynamic. Their values must be set in the
  // command buffer before a draw.
  viewport.viewportCount = 1;
  viewport.scissorCount = 1;

  // Framebuffer y grows downwards as screen y does in the original API, so its front
  // faces (clockwise on screen) are Vulkan's clockwise ones.
  VkPipelineRasterizationStateCreateInfo raster{
      VK_STRUCTURE_TYPE_PIPELINE_RASTERIZATION_STATE_CREATE_INFO};
  raster.polygonMode = VK_POLYGON_MODE_FILL;
  // D3DCULL_CW drops clockwise faces, which are the front ones here, so it maps to FRONT. Any
  // value other than NONE and CW culls the back faces.
  raster.cullMode = cull == D3DCULL_NONE ? VK_CULL_MODE_NONE
                    : cull == D3DCULL_CW ? VK_CULL_MODE_FRONT_BIT
                                         : VK_CULL_MODE_BACK_BIT;
  raster.frontFace = VK_FRONT_FACE_CLOCKWISE;
  // Must be 1.0 unless the wide lines feature is enabled; the zero left by initialization would be
  // invalid even though no lines are drawn.
  raster.lineWidth = 1.0f;

  VkPipelineMultisampleStateCreateInfo multisample{
      VK_STRUCTURE_TYPE_PIPELINE_MULTISAMPLE_STATE_CREATE_INFO};
  multisample.rasterizationSamples = VK_SAMPLE_COUNT_1_BIT;

  VkPipelineColorBlendAttachmentState blendTarget{};
  // A zero mask would write no channel. Blending stays disabled, so the shader's output replaces
  // the target's texel.
  blendTarget.colorWriteMask = VK_COLOR_COMPONENT_R_BIT | VK_COLOR_COMPONENT_G_BIT |
                               VK_COLOR_COMPONENT_B_BIT | VK_COLOR_COMPONENT_A_BIT;
  VkPipelineColorBlendStateCreateInfo blend{
      VK_STRUCTURE_TYPE_PIPELINE_COLOR_BLEND_STATE_CREATE_INFO};
  blend.attachmentCount = 1;
  blend.pAttachments = &blendTarget;

  const VkDynamicState dynamics[] = {VK_DYNAMIC_STATE_VIEWPORT, VK_DYNAMIC_STATE_SCISSOR};
  VkPipelineDynamicStateCreateInfo dynamic{VK_STRUCTURE_TYPE_PIPELINE_DYNAMIC_STATE_CREATE_INFO};
  dynamic.dynamicStateCount = 2;
  dynamic.pDynamicStates = dynamics;

  // No depth-stencil state is given, which is valid because the render pass has no depth
  // attachment.
  VkGraphicsPipelineCreateInfo info{VK_STRUCTURE_TYPE_GRAPHICS_PIPELINE_CREATE_INFO};
  info.stageCount = 2;
  info.pStages = stages;
  info.pVertexInputState = &vertexInput;
  info.pInputAssemblyState = &assembly;
  info.pViewportState = &viewport;
  info.pRasterizationState = &raster;
  info.pMultisampleState = &multisample;
  info.pColorBlendState = &blend;
  info.pDynamicState = &dynamic;
  info.layout = layout_.Get();
  info.renderPass = renderPass;
  VkPipeline handle = VK_NULL_HANDLE;
  // No pipeline cache is passed, so nothing here reuses earlier work; callers should keep the
  // result, as the variants in VulkanPixelShader do.
  VkResult result = vkCreateGraphicsPipelines(device_, VK_NULL_HANDLE, 1, &info, nullptr, &handle);
  if (result != VK_SUCCESS) {
    return ToHresult(result);
  }
  *pipeline = Pipeline(device_, handle);
  return D3D_OK;
}
