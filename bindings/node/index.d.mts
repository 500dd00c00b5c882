// The types of kitvu's ES module entry: the CommonJS module's, as its default and by name.
import kitvu from './index.js';

export default kitvu;
export type RenderOptions = kitvu.RenderOptions;
export type Art<Options extends RenderOptions> = kitvu.Art<Options>;
export declare const version: typeof kitvu.version;
export declare const render: typeof kitvu.render;
export declare const missing: typeof kitvu.missing;
export declare const Renderer: typeof kitvu.Renderer;
export type Renderer<Options extends RenderOptions = {}> = kitvu.Renderer<Options>;
export declare const KitvuError: typeof kitvu.KitvuError;
export type KitvuError = kitvu.KitvuError;
export declare const OptionError: typeof kitvu.OptionError;
export type OptionError = kitvu.OptionError;
