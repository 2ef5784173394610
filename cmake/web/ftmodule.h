/* FreeType modules of the browser build: what one TrueType font drawn with
 * light (auto-fitted) hinting and anti-aliasing needs. Every other font format
 * and renderer stays out of the page. scripts/web-deps puts this file where
 * FreeType's build looks first.
 */
FT_USE_MODULE(FT_Module_Class, autofit_module_class)
FT_USE_MODULE(FT_Driver_ClassRec, tt_driver_class)
FT_USE_MODULE(FT_Module_Class, sfnt_module_class)
FT_USE_MODULE(FT_Renderer_Class, ft_smooth_renderer_class)
